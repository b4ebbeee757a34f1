// Turns the bytes a terminal sends into the console's keys.
//
// The decoder is pure: it reads no clock and no file. The terminal port feeds
// it the bytes it reads together with the time they arrived, and asks for the
// next key at a given time. Escape sequences of xterm, VTE-based terminals,
// tmux, GNU screen, rxvt/urxvt and the Linux console become PC extended keys;
// typed characters become code page 437 bytes.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "console/Key.h"

namespace kestravo {

// How typed characters are encoded: UTF-8, or a single-byte charset given as a
// table from byte to code page 437 byte (-1: code page 437 has no such character).
struct InputCharset {
    bool utf8 = true;
    std::array<std::int16_t, 256> toCp437{};  // used when !utf8
    static InputCharset utf8Charset();
    static InputCharset singleByte(const std::array<std::int16_t, 256>& table);
};

class KeyDecoder {
public:
    static constexpr std::chrono::milliseconds kEscTimeout{50};
    // decodeEscapes == false: redirected input, where every character is a key of its own.
    explicit KeyDecoder(InputCharset charset = InputCharset::utf8Charset(), bool decodeEscapes = true);
    // Bytes as read, with the time they arrived (any monotonic clock, in ms).
    void feed(std::string_view bytes, std::chrono::milliseconds now);
    // The next complete key, or Key::none() when none is ready at time `now`.
    Key next(std::chrono::milliseconds now);
    // When held-back bytes (a lone Esc, an incomplete sequence) must be decided, if any are held back.
    std::optional<std::chrono::milliseconds> deadline() const;
    // End of input: whatever is held back is decided now (a pending Esc is just Esc).
    void finishInput();

private:
    // What the bytes at the front of the buffer amount to.
    enum class Step { Key, Skip, NeedMore };
    struct Decoded {
        Step step;
        Key key;
        std::size_t length;
    };

    Decoded decodeFront(bool decideNow) const;
    Decoded decodeEscape(std::string_view in, bool decideNow) const;
    Decoded decodeCharacter(std::string_view in, bool decideNow) const;

    InputCharset charset_;
    bool decodeEscapes_;
    std::string pending_;                         // bytes not yet turned into keys
    std::chrono::milliseconds heldSince_{0};      // arrival of the byte that left pending_ incomplete
    bool inputEnded_ = false;
};

}  // namespace kestravo
