// Screen scripts: the lines' texts, turned into code page 437 bytes when the
// program is compiled, land where their moves and ends put them.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "console/Console.h"
#include "screens/ScreenScript.h"
#include "support/FakePort.h"
#include "support/ConsoleTesting.h"

namespace kestravo {
namespace {

using namespace kestravo::testing;

static_assert(ScriptLine("╔═╗").bytes() == "\xC9\xCD\xBB");
static_assert(ScriptLine("").bytes().empty());
// A full row: 80 characters in 240 bytes of UTF-8.
static_assert(ScriptLine("════════════════════════════════════════════════════════════════════════════════")
                  .bytes()
                  .size() == ScriptLine::kCapacity);

constexpr std::array<ScriptLine, 5> kScript{{
    at(2, 3, "┌─┐", PrintEnd::Stay),
    {" A", PrintEnd::Newline},
    {"│é│", PrintEnd::NextZone},
    {"Z", PrintEnd::Stay},
    at(24, 79, "░▒▓", PrintEnd::Stay),  // does not fit: starts on the next row, which scrolls
}};

TEST(ScreenScript, LinesLandWhereTheirMovesAndEndsPutThem) {
    FakePort port;
    Console console(port);
    console.clear();
    runScript(console, kScript);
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
