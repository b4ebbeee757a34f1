// Code page 437: the character set of the screen model.
//
// Every cell of the screen holds one code page 437 byte. Texts in the program
// are written as UTF-8 literals ("╔═══╗") for readability; these helpers turn
// them into code page 437 bytes and back. The decoding is constexpr, so that
// fixed texts can be turned into code page 437 bytes when the program is
// compiled.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace kestravo::cp437 {
namespace detail {

// Glyphs of bytes 0x00 to 0x1F.
// clang-format off
inline constexpr std::array<char32_t, 32> kLow = {
    U' ',    U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',
};
// clang-format on

// Glyphs of bytes 0x80 to 0xFF.
// clang-format off
inline constexpr std::array<char32_t, 128> kHigh = {
    // 0x80
    U'\u00C7', U'\u00FC', U'\u00E9', U'\u00E2', U'\u00E4', U'\u00E0', U'\u00E5', U'\u00E7',
    U'\u00EA', U'\u00EB', U'\u00E8', U'\u00EF', U'\u00EE', U'\u00EC', U'\u00C4', U'\u00C5',
    // 0x90
    U'\u00C9', U'\u00E6', U'\u00C6', U'\u00F4', U'\u00F6', U'\u00F2', U'\u00FB', U'\u00F9',
    U'\u00FF', U'\u00D6', U'\u00DC', U'\u00A2', U'\u00A3', U'\u00A5', U'\u20A7', U'\u0192',
    // 0xA0
    U'\u00E1', U'\u00ED', U'\u00F3', U'\u00FA', U'\u00F1', U'\u00D1', U'\u00AA', U'\u00BA',
    U'\u00BF', U'\u2310', U'\u00AC', U'\u00BD', U'\u00BC', U'\u00A1', U'\u00AB', U'\u00BB',
    // 0xB0
    U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u2561', U'\u2562', U'\u2556',
    U'\u2555', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u255C', U'\u255B', U'\u2510',
    // 0xC0
    U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u255E', U'\u255F',
    U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u2567',
    // 0xD0
    U'\u2568', U'\u2564', U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B',
    U'\u256A', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u258C', U'\u2590', U'\u2580',
    // 0xE0
    U'\u03B1', U'\u00DF', U'\u0393', U'\u03C0', U'\u03A3', U'\u03C3', U'\u00B5', U'\u03C4',
    U'\u03A6', U'\u0398', U'\u03A9', U'\u03B4', U'\u221E', U'\u03C6', U'\u03B5', U'\u2229',
    // 0xF0
    U'\u2261', U'\u00B1', U'\u2265', U'\u2264', U'\u2320', U'\u2321', U'\u00F7', U'\u2248',
    U'\u00B0', U'\u2219', U'\u00B7', U'\u221A', U'\u207F', U'\u00B2', U'\u25A0', U'\u00A0',
};
// clang-format on

constexpr char32_t glyphOf(std::uint8_t byte) {
    if (byte < 0x20) return kLow[byte];
    if (byte == 0x7F) return U'\u2302';
    if (byte < 0x80) return byte;
    return kHigh[byte - 0x80];
}

// The reverse lookup, by the code point's 256-character page: the pages the
// code page draws from, each a table of byte + 1 (0: not in the code page).
inline constexpr std::array<std::uint16_t, 9> kPages = {0x00, 0x01, 0x03, 0x20, 0x21, 0x22, 0x23, 0x25, 0x26};
using PageTable = std::array<std::array<std::uint16_t, 256>, kPages.size()>;

constexpr int findPage(char32_t cp) {
    for (std::size_t i = 0; i < kPages.size(); ++i)
        if (kPages[i] == (cp >> 8)) return int(i);
    return -1;
}
// The table of each page, by the page's number (up to 0x26).
inline constexpr std::array<std::int8_t, 0x27> kPageOf = [] {
    std::array<std::int8_t, 0x27> of{};
    for (std::size_t page = 0; page < of.size(); ++page)
        of[page] = std::int8_t(findPage(char32_t(page << 8)));
    return of;
}();
constexpr int pageIndex(char32_t cp) { return (cp >> 8) < kPageOf.size() ? kPageOf[cp >> 8] : -1; }

constexpr PageTable makePages() {
    PageTable pages{};
    for (int b = 1; b < 256; ++b) {
        const char32_t cp = glyphOf(std::uint8_t(b));
        if (cp < 0x80) continue;  // ASCII maps to itself
        const int page = pageIndex(cp);
        if (page >= 0) pages[std::size_t(page)][cp & 0xFF] = std::uint16_t(b + 1);
    }
    return pages;
}
inline constexpr PageTable kReverse = makePages();

// Every code point of the code page is on one of the pages above.
constexpr bool everyGlyphReversible() {
    for (int b = 1; b < 256; ++b) {
        const char32_t cp = glyphOf(std::uint8_t(b));
        if (cp < 0x80) continue;
        const int page = pageIndex(cp);
        if (page < 0 || kReverse[std::size_t(page)][cp & 0xFF] != b + 1) return false;
    }
    return true;
}
static_assert(everyGlyphReversible());

}  // namespace detail

// The Unicode code point shown for a code page 437 byte. Bytes 0x01 to 0x1F
// and 0x7F have their glyphs (☺, ♥, ⌂ …); 0x00 is shown as a blank.
constexpr char32_t toUnicode(std::uint8_t byte) { return detail::glyphOf(byte); }

// The code page 437 byte for a code point, if the code page has one. Control
// code points 0x00 to 0x1F and 0x7F map to themselves.
constexpr std::optional<std::uint8_t> fromUnicode(char32_t cp) {
    if (cp < 0x80) return std::uint8_t(cp);
    if (cp > 0xFFFF) return std::nullopt;
    const int page = detail::pageIndex(cp);
    if (page < 0) return std::nullopt;
    const std::uint16_t entry = detail::kReverse[std::size_t(page)][cp & 0xFF];
    if (entry == 0) return std::nullopt;
    return std::uint8_t(entry - 1);
}

// Decodes one UTF-8 sequence at the start of `in`. Returns the code point and
// its length in bytes, or length 0 when `in` holds only the start of a
// sequence, or code point U+FFFD with length 1 for a malformed byte.
struct Utf8Step {
    char32_t codePoint;
    std::size_t length;
};
constexpr Utf8Step decodeUtf8(std::string_view in) {
    if (in.empty()) return {0, 0};
    const auto b0 = std::uint8_t(in[0]);
    if (b0 < 0x80) return {b0, 1};
    std::size_t len = 0;
    char32_t cp = 0;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        cp = b0 & 0x0F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        cp = b0 & 0x07;
    } else {
        return {U'\uFFFD', 1};
    }
    for (std::size_t i = 1; i < len; ++i) {
        if (i >= in.size()) return {0, 0};
        const auto b = std::uint8_t(in[i]);
        if ((b & 0xC0) != 0x80) return {U'\uFFFD', 1};
        cp = (cp << 6) | (b & 0x3F);
    }
    const bool overlong = (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
    if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {U'\uFFFD', 1};
    return {cp, len};
}

// Decodes UTF-8 text into code page 437 bytes at `out`, which has room for
// utf8.size() bytes, and returns how many it wrote. A code point the code
// page lacks, or a malformed sequence, becomes '?'.
constexpr std::size_t fromUtf8(std::string_view utf8, char* out) {
    std::size_t n = 0;
    while (!utf8.empty()) {
        const auto b = std::uint8_t(utf8[0]);
        if (b < 0x80) {
            if (!std::is_constant_evaluated() && utf8.size() >= 8) {
                // Eight ASCII bytes at once where they come.
                std::uint64_t eight = 0;
                std::memcpy(&eight, utf8.data(), 8);
                if ((eight & 0x8080808080808080u) == 0) {
                    std::memcpy(out + n, utf8.data(), 8);
                    n += 8;
                    utf8.remove_prefix(8);
                    continue;
                }
            }
            out[n++] = char(b);
            utf8.remove_prefix(1);
            continue;
        }
        if (b >= 0xE0 && b <= 0xEF && utf8.size() >= 3 && (std::uint8_t(utf8[1]) & 0xC0) == 0x80 &&
            (std::uint8_t(utf8[2]) & 0xC0) == 0x80) {
            // Three bytes, as every box character: decoded here.
            const char32_t cp = char32_t(b & 0x0F) << 12 | char32_t(std::uint8_t(utf8[1]) & 0x3F) << 6 |
                                char32_t(std::uint8_t(utf8[2]) & 0x3F);
            if (cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF)) {
                out[n++] = char(fromUnicode(cp).value_or('?'));
                utf8.remove_prefix(3);
                continue;
            }
        }
        Utf8Step step = decodeUtf8(utf8);
        if (step.length == 0) step = {U'\uFFFD', utf8.size()};
        out[n++] = char(fromUnicode(step.codePoint).value_or('?'));
        utf8.remove_prefix(step.length);
    }
    return n;
}

// The same, as a string.
std::string fromUtf8(std::string_view utf8);

// The UTF-8 encoding of one byte's glyph, from a table built at compile time.
std::string_view utf8Of(std::uint8_t byte);

// Encodes code page 437 bytes as UTF-8 (each byte as its glyph).
std::string toUtf8(std::string_view bytes);
// The same, appended to `out`.
void appendAsUtf8(std::string& out, std::string_view bytes);

// Appends the UTF-8 encoding of one code point.
void appendUtf8(std::string& out, char32_t codePoint);

}  // namespace kestravo::cp437
