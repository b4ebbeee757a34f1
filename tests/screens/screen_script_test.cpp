// Packed texts and scripts: each text of a table reads back as it was
// written, empty ones and multibyte ones among them; a script's texts are
// packed as code page 437 bytes, and a packed script prints its lines where
// their moves and ends put them.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

#include "console/Console.h"
#include "screens/ScreenScript.h"
#include "support/ConsoleTesting.h"
#include "support/FakePort.h"

namespace kestravo {
namespace {

using namespace kestravo::testing;

constexpr std::string_view kShared = "╔═╗";

constexpr std::array<std::string_view, 4> kEmptyFirstAndLastTexts{{"", "AB", "C", ""}};
constexpr std::array<std::string_view, 2> kOnlyEmptyTexts{{"", ""}};
constexpr std::array<std::string_view, 4> kMultibyteTexts{{kShared, "║ X ║", "", kShared}};
constexpr auto kEmptyFirstAndLast = packTexts<kEmptyFirstAndLastTexts>();
constexpr auto kOnlyEmpty = packTexts<kOnlyEmptyTexts>();
constexpr auto kMultibyte = packTexts<kMultibyteTexts>();

template <std::size_t Count, std::size_t Bytes>
void expectTexts(const PackedTexts<Count, Bytes>& packed,
                 const std::array<std::string_view, Count>& written) {
    ASSERT_EQ(packed.size(), Count);
    for (std::size_t i = 0; i < Count; ++i) {
        EXPECT_EQ(packed[i], written[i]) << "text " << i;
        EXPECT_EQ(packed.list()[i], written[i]) << "text " << i << " through the list";
    }
}

TEST(PackedTexts, ReadBackAsWritten) {
    expectTexts(kEmptyFirstAndLast, kEmptyFirstAndLastTexts);
    expectTexts(kOnlyEmpty, kOnlyEmptyTexts);
    expectTexts(kMultibyte, kMultibyteTexts);
    static_assert(kOnlyEmpty.chars.size() == 0, "no characters for empty texts");
    static_assert(kMultibyte.chars.size() == 2 * kShared.size() + std::string_view("║ X ║").size(),
                  "the characters, each text once in order");
}

// A script's texts become code page 437 bytes when the program is compiled,
// one byte for each character however long its UTF-8; a character the code
// page lacks becomes '?'.
constexpr std::array<ScriptLine, 5> kDecodedLines{{
    {kShared},
    {""},
    {"│é│ A"},
    {"════════════════════════════════════════════════════════════════════════════════"},
    {"¿€"},
}};
constexpr auto kDecoded = packScript<kDecodedLines>();
static_assert(kDecoded.texts[0] == "\xC9\xCD\xBB");
static_assert(kDecoded.texts[1].empty());
static_assert(kDecoded.texts[2] == "\xB3\x82\xB3 A");
static_assert(kDecoded.texts[3].size() == 80 &&
              kDecoded.texts[3].find_first_not_of('\xCD') == std::string_view::npos);
static_assert(kDecoded.texts[4] == "\xA8?");
static_assert(kDecoded.texts.chars.size() == 3 + 0 + 5 + 80 + 2, "the bytes, each text once in order");

constexpr std::array<ScriptLine, 6> kScriptLines{{
    at(3, 5, "AB", PrintEnd::Stay),
    {"CD"},
    {"", PrintEnd::NextZone},
    {"E", PrintEnd::Stay},
    at(10, 79, "╔═╗"),
    at(25, 1, "end", PrintEnd::Stay),
}};
constexpr auto kScript = packScript<kScriptLines>();

TEST(PackedScript, PrintsEachLineWhereItSays) {
    FakePort port;
    Console console(port);
    console.clear();
    runScript(console, kScript);
    const Screen& s = console.screen();
    EXPECT_EQ(trimmedRow(s, 3), "    ABCD");
    // The empty line's newline after "CD", then the next print zone.
    EXPECT_EQ(trimmedRow(s, 4), std::string(14, ' ') + "E");
    // A text that does not fit in what is left of its row starts the next.
    EXPECT_EQ(trimmedRow(s, 10), "");
    EXPECT_EQ(trimmedRow(s, 11), "╔═╗");
    EXPECT_EQ(s.rowBytes(11).substr(0, 3), "\xC9\xCD\xBB");
    EXPECT_EQ(trimmedRow(s, 25), "end");
    EXPECT_EQ(cursorOf(s), (Cursor{25, 4}));
}

constexpr std::array<ScriptLine, 5> kScrollingLines{{
    at(2, 3, "┌─┐", PrintEnd::Stay),
    {" A", PrintEnd::Newline},
    {"│é│", PrintEnd::NextZone},
    {"Z", PrintEnd::Stay},
    at(24, 79, "░▒▓", PrintEnd::Stay),  // does not fit: starts on the next row, which scrolls
}};
constexpr auto kScrolling = packScript<kScrollingLines>();

TEST(PackedScript, LineStartingPastTheLastRowScrollsTheWindow) {
    FakePort port;
    Console console(port);
    console.clear();
    runScript(console, kScrolling);
    // The last line scrolled the window once.
    const Screen& s = console.screen();
    EXPECT_EQ(s.rowBytes(1).substr(0, 7), "  \xDA\xC4\xBF A");
    EXPECT_EQ(s.rowBytes(2).substr(0, 16), "\xB3\x82\xB3" + std::string(11, ' ') + "Z ");
    EXPECT_EQ(s.rowBytes(23), std::string(80, ' '));
    EXPECT_EQ(s.rowBytes(24), "\xB0\xB1\xB2" + std::string(77, ' '));
    EXPECT_EQ(cursorOf(console), (Cursor{24, 4}));
}

}  // namespace
}  // namespace kestravo
