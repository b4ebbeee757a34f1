// How code page 437 cells are written for each kind of terminal, and how
// keyboard bytes of a single-byte locale become code page 437.
#include "terminal/Charset.h"

#include <gtest/gtest.h>

#include <string>

#include "console/Cp437.h"

namespace kestravo {
namespace {

// Turns one glyph into its cell byte. The size check is an EXPECT because ASSERT returns without a
// value, which a function with a result cannot do.
std::uint8_t cp(std::string_view utf8) {
    const std::string bytes = cp437::fromUtf8(utf8);
    EXPECT_EQ(bytes.size(), 1u) << utf8;
    return std::uint8_t(bytes[0]);
}

TEST(OutputCharset, Utf8WritesEveryGlyphAndNoControlByte) {
    const OutputCharset set = OutputCharset::utf8();
    EXPECT_TRUE(set.isUtf8());
    // The counter is an int because a std::uint8_t would wrap at 255 and never end the loop. The
    // expected bytes come from the cp437 conversions, so the charset's output is checked against a
    // second path.
    for (int c = 0; c < 256; ++c) {
        std::string glyph;
        cp437::appendUtf8(glyph, cp437::toUnicode(std::uint8_t(c)));
        EXPECT_EQ(set.encode(std::uint8_t(c)), glyph) << c;
    }
    EXPECT_EQ(set.encode(cp("═")), "═");
    EXPECT_EQ(set.encode(0x01), "☺") << "a typed control character shows as its glyph";
    EXPECT_EQ(set.encode(0x00), " ");
}

TEST(OutputCharset, AsciiStandInsKeepFramesReadable) {
    const struct {
        const char* glyph;
        char standIn;
    } cases[] = {
        {"─", '-'}, {"═", '='}, {"│", '|'}, {"║", '|'}, {"╔", '+'}, {"╝", '+'}, {"┼", '+'},
        {"╬", '+'}, {"╧", '+'}, {"├", '+'}, {"█", '#'}, {"░", '#'}, {"▓", '#'}, {"▄", '#'},
        {"■", '#'}, {"é", 'e'}, {"Ç", 'C'}, {"ñ", 'n'}, {"°", 'o'}, {"≤", '<'}, {"≥", '>'},
        {"·", '.'}, {"α", '?'}, {"☺", '?'}, {"A", 'A'}, {"~", '~'}, {" ", ' '},
    };
    const OutputCharset set = OutputCharset::ascii();
    for (const auto& c : cases) EXPECT_EQ(set.encode(cp(c.glyph)), std::string(1, c.standIn)) << c.glyph;
    for (int c = 0; c < 256; ++c) {
        const std::string_view bytes = set.encode(std::uint8_t(c));
        // One byte for each cell keeps the columns aligned. ASSERT stops here on a wrong size,
        // before bytes[0] is read.
        ASSERT_EQ(bytes.size(), 1u);
        EXPECT_TRUE(bytes[0] >= 0x20 && bytes[0] < 0x7F) << "byte " << c << " writes " << int(bytes[0]);
    }
}

TEST(OutputCharset, LocaleCharsetsGetTheirOwnBytesAndStandInsForTheRest) {
    const struct {
        const char* codeset;
        const char* glyph;
        std::string expected;
    } cases[] = {
        {"ISO-8859-1", "é", "\xE9"}, {"ISO-8859-1", "±", "\xB1"},  {"ISO-8859-1", "═", "="},
        {"ISO-8859-1", "█", "#"},    {"ISO-8859-1", "A", "A"},     {"ISO-8859-1", "☺", "?"},
        {"IBM437", "╔", "\xC9"},     {"IBM437", "█", "\xDB"},      {"IBM437", "☺", "?"},
        {"KOI8-R", "─", "\x80"},     {"ANSI_X3.4-1968", "═", "="}, {"NO-SUCH-CHARSET", "║", "|"},
        {"utf8", "║", "║"},
    };
    for (const auto& c : cases) {
        const OutputCharset set = OutputCharset::forCodeset(c.codeset);
        EXPECT_EQ(set.encode(cp(c.glyph)), c.expected) << c.codeset << " " << c.glyph;
    }
    // However the charset is built, a cell never writes a control byte.
    for (const char* codeset : {"ISO-8859-1", "IBM437", "KOI8-R", "CP1252", "EUC-JP"}) {
        const OutputCharset set = OutputCharset::forCodeset(codeset);
        for (int c = 0; c < 256; ++c) {
            const std::string_view bytes = set.encode(std::uint8_t(c));
            // EUC-JP writes many characters as two bytes, yet a cell must still come out as one.
            ASSERT_EQ(bytes.size(), 1u) << codeset << " " << c;
            const auto b = std::uint8_t(bytes[0]);
            // Bytes from 0x80 up are allowed here, unlike in the ASCII test: KOI8-R has its
            // horizontal line at 0x80.
            EXPECT_TRUE(b >= 0x20 && b != 0x7F) << codeset << " byte " << c;
        }
    }
}

// Case, hyphen and underscore make no difference, but the rest of the name must match, so UTF-16
// is refused.
TEST(OutputCharset, NamesUtf8CodesetsInAnySpelling) {
    for (const char* name : {"UTF-8", "utf-8", "UTF8", "utf8", "Utf_8"})
        EXPECT_TRUE(isUtf8Codeset(name)) << name;
    for (const char* name : {"ISO-8859-1", "ANSI_X3.4-1968", "UTF-16", ""})
        EXPECT_FALSE(isUtf8Codeset(name)) << name;
}

// The table is indexed by the byte received and gives the code page 437 byte, or -1 for a
// character that code page lacks. So é arrives as E9 and becomes 82, while control bytes keep
// their values.
TEST(InputCharset, SingleByteLocalesMapToCodePage437OrAreRefused) {
    const InputCharset latin1 = inputCharsetForCodeset("ISO-8859-1");
    ASSERT_FALSE(latin1.utf8);
    const struct {
        int byte;
        int expected;
    } cases[] = {
        {'A', 'A'},   {13, 13}, {3, 3}, {0x7F, 0x7F}, {0xE9, 0x82},  // é
        {0xC7, 0x80},                                                // Ç
        {0xB1, 0xF1},                                                // ±
        {0xA4, -1},                                                  // ¤: code page 437 lacks it
        {0xC0, -1},                                                  // À
    };
    for (const auto& c : cases) EXPECT_EQ(latin1.toCp437[std::size_t(c.byte)], c.expected) << c.byte;

    EXPECT_TRUE(inputCharsetForCodeset("UTF-8").utf8);
    // A multi-byte locale other than UTF-8 still gets a single-byte table: its ASCII keys work and
    // its other bytes are refused.
    const InputCharset eucJp = inputCharsetForCodeset("EUC-JP");
    EXPECT_FALSE(eucJp.utf8);
    EXPECT_EQ(eucJp.toCp437['q'], 'q');
    EXPECT_EQ(eucJp.toCp437[0xA4], -1) << "a lead byte of a two-byte character is no key";
}

}  // namespace
}  // namespace kestravo
