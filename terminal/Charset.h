// The terminal's character sets: how a code page 437 cell is written to the
// terminal (OutputCharset), and how the bytes the keyboard sends become code
// page 437 (InputCharset).
//
// Output goes as UTF-8 on a UTF-8 terminal. On any other terminal each cell
// goes in the locale's own charset when that charset has the character as a
// single byte, and otherwise as an ASCII stand-in, so the frames stay
// readable everywhere: "-" and "=" for single and double horizontal lines,
// "|" for vertical lines, "+" for corners and junctions, "#" for blocks and
// shades, the base letter for an accented letter, "?" for anything else.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kestravo {

// How typed characters are encoded: UTF-8, or a single-byte charset given as a
// table from byte to code page 437 byte (-1: code page 437 has no such character).
struct InputCharset {
    bool utf8 = true;
    std::array<std::int16_t, 256> toCp437{};  // used when !utf8
    static InputCharset utf8Charset();
    static InputCharset singleByte(const std::array<std::int16_t, 256>& table);
};

class OutputCharset {
public:
    // UTF-8: every glyph as it stands.
    static OutputCharset utf8();
    // Plain ASCII: the stand-ins for everything beyond it.
    static OutputCharset ascii();
    // The charset named by `codeset` (as nl_langinfo(CODESET) names it),
    // through iconv; ASCII stand-ins where it lacks a character.
    static OutputCharset forCodeset(std::string_view codeset);
    // The charset of the current locale (LC_CTYPE).
    static OutputCharset fromLocale();

    // The bytes that show the code page 437 character; never a control byte.
    std::string_view encode(std::uint8_t cp437) const {
        const auto& e = bytes_[cp437];
        return std::string_view(e.data() + 1, std::size_t(e[0]));
    }
    bool isUtf8() const { return utf8_; }

private:
    OutputCharset() = default;
    void set(int cp437, std::string_view bytes);
    // Each character's bytes: their count, then up to three of them.
    std::array<std::array<char, 4>, 256> bytes_{};
    bool utf8_ = false;
};

// The ASCII stand-in for a code page 437 character (the character itself for
// printable ASCII).
char asciiStandIn(std::uint8_t cp437);

// The name of the current locale's charset (LC_CTYPE).
std::string localeCodeset();
// True when the codeset name means UTF-8 ("UTF-8", "utf8" …).
bool isUtf8Codeset(std::string_view codeset);

// How keyboard bytes in the given codeset become code page 437: UTF-8 as it
// is, a single-byte charset through a table built with iconv. Bytes of a
// multi-byte charset other than UTF-8 beyond ASCII are refused.
InputCharset inputCharsetForCodeset(std::string_view codeset);

}  // namespace kestravo
