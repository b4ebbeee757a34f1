// Reading a fuzzer's input as a stream of small decisions, and the check
// that reports a broken invariant as a crash the fuzzer records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

#include "console/Key.h"

namespace kestravo::fuzz {

[[noreturn]] inline void fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "invariant broken: %s\n  %s\n", what, detail.c_str());
    std::abort();
}

// `detail` is a text, or a function that makes it, called only on failure so
// that passing checks cost nothing.
template <typename Detail>
inline void check(bool holds, const char* what, Detail&& detail) {
    if (holds) return;
    if constexpr (std::is_invocable_v<Detail>) {
        fail(what, std::string(detail()));
    } else {
        fail(what, std::string(detail));
    }
}
inline void check(bool holds, const char* what) { check(holds, what, ""); }

// Printable form of bytes for failure messages.
inline std::string quoted(std::string_view bytes) {
    std::string out = "\"";
    for (char c : bytes) {
        const auto b = std::uint8_t(c);
        if (b >= 0x20 && b < 0x7F && c != '"' && c != '\\') {
            out += c;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", b);
            out += hex;
        }
    }
    return out + "\"";
}

class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool empty() const { return at_ >= size_; }
    std::size_t left() const { return size_ - at_; }
    std::uint8_t byte() { return empty() ? 0 : data_[at_++]; }
    float single() {
        std::uint8_t raw[4] = {byte(), byte(), byte(), byte()};
        float value;
        std::memcpy(&value, raw, sizeof value);
        return value;
    }
    std::string_view rest() {
        const std::string_view all(reinterpret_cast<const char*>(data_ + at_), left());
        at_ = size_;
        return all;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// A key from the stream. Most bytes are character keys; a few marker bytes
// make the other kinds, so streams reach every branch of the key handling:
//   0xFB idle poll, 0xFC refused character, 0xFD Ctrl+Break,
//   0xFE s extended key with scan code s, 0xFF c the character key c.
inline Key nextKey(Bytes& in) {
    const std::uint8_t b = in.byte();
    switch (b) {
    case 0xFB:
        return Key::none();
    case 0xFC:
        return Key::refused();
    case 0xFD:
        return Key::brk();
    case 0xFE:
        return Key::ext(in.byte());
    case 0xFF:
        return Key::ch(in.byte());
    default:
        return Key::ch(b);
    }
}

}  // namespace kestravo::fuzz
