// Packed texts and scripts: each text reads back as it was written, empty
// ones and multibyte ones among them, and a packed script prints its lines
// where they say.
#include <gtest/gtest.h>

#include <array>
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
    EXPECT_EQ(trimmedRow(s, 25), "end");
    EXPECT_EQ(cursorOf(s), (Cursor{25, 4}));
}

}  // namespace
}  // namespace kestravo
