// Code page 437: the character set of the screen model.
//
// Every cell of the screen holds one code page 437 byte. Texts in the program
// are written as UTF-8 literals ("╔═══╗") for readability; these helpers turn
// them into code page 437 bytes and back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestravo::cp437 {

// The Unicode code point shown for a code page 437 byte. Bytes 0x01 to 0x1F
// and 0x7F have their glyphs (☺, ♥, ⌂ …); 0x00 is shown as a blank.
char32_t toUnicode(std::uint8_t byte);

// The code page 437 byte for a code point, if the code page has one. Control
// code points 0x00 to 0x1F and 0x7F map to themselves.
std::optional<std::uint8_t> fromUnicode(char32_t codePoint);

// Decodes UTF-8 text into code page 437 bytes. A code point the code page
// lacks, or a malformed sequence, becomes '?'.
std::string fromUtf8(std::string_view utf8);

// The UTF-8 encoding of one byte's glyph, from a table built at compile time.
std::string_view utf8Of(std::uint8_t byte);

// Encodes code page 437 bytes as UTF-8 (each byte as its glyph).
std::string toUtf8(std::string_view bytes);

// Appends the UTF-8 encoding of one code point.
void appendUtf8(std::string& out, char32_t codePoint);

// Decodes one UTF-8 sequence at the start of `in`. Returns the code point and
// its length in bytes, or length 0 when `in` holds only the start of a
// sequence, or code point U+FFFD with length 1 for a malformed byte.
struct Utf8Step {
    char32_t codePoint;
    std::size_t length;
};
Utf8Step decodeUtf8(std::string_view in);

}  // namespace kestravo::cp437
