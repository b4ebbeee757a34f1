#include "console/Cp437.h"

#include <bit>
#include <cstring>

namespace kestravo::cp437 {
namespace {

using detail::glyphOf;

// One code point in UTF-8: its length, then up to 4 bytes.
using Utf8Bytes = std::array<char, 5>;
// The length sits in element 0 and the encoding starts at element 1, so readers use data() + 1.
// U+2550 gives 3, E2, 95, 90.
constexpr Utf8Bytes encodeUtf8(char32_t cp) {
    if (cp < 0x80) return {1, char(cp)};
    if (cp < 0x800) return {2, char(0xC0 | (cp >> 6)), char(0x80 | (cp & 0x3F))};
    if (cp < 0x10000)
        return {3, char(0xE0 | (cp >> 12)), char(0x80 | ((cp >> 6) & 0x3F)), char(0x80 | (cp & 0x3F))};
    return {4, char(0xF0 | (cp >> 18)), char(0x80 | ((cp >> 12) & 0x3F)), char(0x80 | ((cp >> 6) & 0x3F)),
            char(0x80 | (cp & 0x3F))};
}

// The UTF-8 encoding of each byte's glyph (every glyph takes at most 3
// bytes) as a word whose bytes in memory are the encoding, padded to four, so
// that one store writes a glyph; and the encodings' lengths.
struct GlyphWords {
    std::array<std::uint32_t, 256> word{};
    std::array<std::uint8_t, 256> length{};
};
constexpr GlyphWords makeGlyphWords() {
    GlyphWords words;
    for (std::size_t b = 0; b < 256; ++b) {
        const Utf8Bytes e = encodeUtf8(glyphOf(std::uint8_t(b)));
        std::uint32_t word = 0;
        for (int i = 0; i < 3; ++i) {
            const int shift = std::endian::native == std::endian::little ? 8 * i : 24 - 8 * i;
            word |= std::uint32_t(std::uint8_t(e[std::size_t(i) + 1])) << shift;
        }
        words.word[b] = word;
        words.length[b] = std::uint8_t(e[0]);
    }
    return words;
}
constexpr GlyphWords kGlyphWords = makeGlyphWords();

}  // namespace

std::string_view utf8Of(std::uint8_t byte) {
    return std::string_view(reinterpret_cast<const char*>(&kGlyphWords.word[byte]), kGlyphWords.length[byte]);
}

void appendUtf8(std::string& out, char32_t cp) {
    const Utf8Bytes e = encodeUtf8(cp);
    out.append(e.data() + 1, std::size_t(e[0]));
}

std::string fromUtf8(std::string_view utf8) {
    std::string out(utf8.size(), '\0');
    out.resize(fromUtf8(utf8, out.data()));
    return out;
}

// True when all eight bytes are printable ASCII (0x20 to 0x7E), which
// stand for themselves.
constexpr bool allPlainAscii(std::uint64_t x) {
    constexpr std::uint64_t ones = 0x0101010101010101u, highs = 0x8080808080808080u;
    const std::uint64_t del = x ^ (ones * 0x7F);  // a zero byte where x holds 0x7F
    const std::uint64_t flagged =
        (x & highs) | ((x - ones * 0x20) & ~x & highs) | ((del - ones) & ~del & highs);
    return flagged == 0;
}

void appendAsUtf8(std::string& out, std::string_view bytes) {
    // Room for three bytes a glyph, and for the padding of the last one.
    const std::size_t before = out.size();
    out.resize(before + bytes.size() * 3 + 1);
    char* at = out.data() + before;
    const auto put = [&at](char c) {
        const auto b = std::uint8_t(c);
        std::memcpy(at, &kGlyphWords.word[b], 4);
        at += kGlyphWords.length[b];
    };
    const char* in = bytes.data();
    const char* const end = in + bytes.size();
    for (; end - in >= 8; in += 8) {
        std::uint64_t eight = 0;
        std::memcpy(&eight, in, 8);
        if (allPlainAscii(eight)) {
            std::memcpy(at, in, 8);
            at += 8;
        } else {
            for (int i = 0; i < 8; ++i) put(in[i]);
        }
    }
    for (; in != end; ++in) put(*in);
    out.resize(std::size_t(at - out.data()));
}

std::string toUtf8(std::string_view bytes) {
    std::string out;
    appendAsUtf8(out, bytes);
    return out;
}

}  // namespace kestravo::cp437
