// The title screen and the closing screen against their golden rows, and the
// closing screen's bounded wait.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screens/ClosingScreen.h"
#include "screens/TitleScreen.h"
#include "console/Console.h"
#include "console/Cp437.h"
#include "console/ExitStatus.h"
#include "support/FakePort.h"
#include "support/ConsoleTesting.h"

namespace kestravo {
namespace {

using namespace kestravo::testing;

// Gives the code page 437 byte of one character, so that a box-drawing literal written here in
// UTF-8 can be compared with a screen cell. Only the first byte is kept, so pass a single
// character.
std::uint8_t glyph(const char* utf8) { return std::uint8_t(cp437::fromUtf8(utf8).at(0)); }

// Runs the closing screen, which must end the program with status 0.
void runClosing(Console& console, FakePort& port) {
    // The ending arrives as a thrown ProgramExit, so a normal return is the failure. FAIL() leaves
    // only this helper, skipping the port check below, and the calling test goes on with its own
    // checks.
    try {
        showClosingScreen(console);
        FAIL() << "the closing screen returned";
    } catch (const ProgramExit& exit) {
        EXPECT_EQ(exit.status, kExitOk);
    }
    // The status is checked twice, as the exception carries it and as the port recorded it.
    EXPECT_EQ(port.exitStatus(), kExitOk);
}

// --- title screen ---------------------------------------------------------------

TEST(TitleScreen, DrawsTheGoldenRowsWithoutScrollingAndWaitsForAKey) {
    FakePort port;
    port.setInitialCursor(25, 1);  // a start on the bottom row still draws the same page
    port.type("x");
    Console console(port);
    showTitleScreen(console);

    // What the user saw while the wait was on.
    EXPECT_EQ(port.moments().back(), Moment::KeyWait);
    expectGoldenScreen(port.screen(), "screens/fixtures/title-screen.txt");
    EXPECT_EQ(port.keysLeft(), 0u);
    // The 22 characters of the prompt fill columns 25 to 46 of row 24, so the cursor rests in
    // column 47, just after them.
    EXPECT_EQ(console.screen().cursorRow(), 24);
    EXPECT_EQ(console.screen().cursorCol(), 47);
}

TEST(TitleScreen, FrameEdgesNameBoxesAndPromptStandInTheirColumns) {
    FakePort port;
    port.type("x");
    Console console(port);
    // Taken before the page is drawn, so that only scrolling caused by the page itself counts.
    const std::uint64_t scrollsBefore = console.screen().scrollCount();
    showTitleScreen(console);
    const Screen& s = console.screen();
    EXPECT_EQ(s.scrollCount(), scrollsBefore) << "the title page scrolled";

    // Right edge in column 79 on every framed row, nothing in column 80.
    for (int row = 1; row <= 23; ++row) {
        // The right edge may be any of the four glyphs here, while the left edge below is tied to
        // its row: corners on rows 1 and 23, tees on rows 3, 5 and 7, plain verticals elsewhere.
        const std::uint8_t edge = s.cell(row, 79);
        const bool isEdge =
            edge == glyph("│") || edge == glyph("┐") || edge == glyph("┤") || edge == glyph("┘");
        EXPECT_TRUE(isEdge) << "row " << row;
        EXPECT_EQ(s.cell(row, 80), ' ') << "row " << row;
        EXPECT_EQ(s.cell(row, 1), row == 1                             ? glyph("┌")
                                  : row == 23                          ? glyph("└")
                                  : (row == 3 || row == 5 || row == 7) ? glyph("├")
                                                                       : glyph("│"))
            << "row " << row;
    }
    // The three name boxes.
    const std::string row2 = s.rowBytes(2);
    // Screen columns count from 1 and string offsets from 0, hence col - 1. The name is 12
    // characters long, so the first one covers columns 4 to 15.
    for (int col : {4, 30, 56}) EXPECT_EQ(row2.substr(col - 1, 12), "KESTRAVO.EXE") << "column " << col;
    // Each box is 17 columns wide, its corners 16 apart: 2 to 18, 28 to 44 and 54 to 70. The names
    // start two columns after each left corner.
    for (int col : {2, 28, 54}) {
        EXPECT_EQ(s.cell(1, col), glyph("╔"));
        EXPECT_EQ(s.cell(1, col + 16), glyph("╗"));
        EXPECT_EQ(s.cell(3, col), glyph("╚"));
        EXPECT_EQ(s.cell(3, col + 16), glyph("╝"));
    }
    // The inner double box, columns 5 to 76 of rows 15 to 20.
    EXPECT_EQ(s.cell(15, 5), glyph("╔"));
    EXPECT_EQ(s.cell(15, 76), glyph("╗"));
    EXPECT_EQ(s.cell(20, 5), glyph("╚"));
    EXPECT_EQ(s.cell(20, 76), glyph("╝"));
    for (int row = 16; row <= 19; ++row) {
        EXPECT_EQ(s.cell(row, 5), glyph("║")) << "row " << row;
        EXPECT_EQ(s.cell(row, 76), glyph("║")) << "row " << row;
    }
    // The prompt's words in columns 25 to 46 of row 24, and row 25 empty.
    const std::string row24 = s.rowBytes(24);
    EXPECT_EQ(row24.substr(0, 24), std::string(24, ' '));
    EXPECT_EQ(row24.substr(24, 22), "HIT RETURN TO CONTINUE");
    EXPECT_EQ(row24.substr(46), std::string(34, ' '));
    EXPECT_EQ(s.rowBytes(25), std::string(80, ' '));
}

TEST(TitleScreen, AnyKeyLeavesItButCtrlBreakDoesNot) {
    struct Case {
        const char* name;
        // A list, because the Ctrl+Break case needs a second key to end the wait.
        std::vector<Key> keys;
    };
    const std::vector<Case> cases = {
        {"letter", {Key::ch('x')}},
        {"Enter", {Key::ch(13)}},
        {"Esc", {Key::ch(27)}},
        {"Ctrl+C", {Key::ch(3)}},
        {"F1", {Key::ext(scan::F1)}},
        {"Up", {Key::ext(scan::Up)}},
        {"Ctrl+Break, then a letter", {Key::brk(), Key::ch('x')}},
    };
    for (const Case& c : cases) {
        FakePort port;
        for (const Key& k : c.keys) port.key(k);
        // Queued behind the case's keys, so the count left shows a screen that takes too many keys
        // as well as one that takes too few. If Ctrl+Break ended the wait, the 'x' after it would
        // remain and the count would be 25, not 24.
        port.type("left for the next screen");
        Console console(port);
        showTitleScreen(console);
        EXPECT_EQ(port.keysLeft(), std::string("left for the next screen").size()) << c.name;
    }
}

// --- closing screen -------------------------------------------------------------

TEST(ClosingScreen, DrawsTheGoldenRowsAndEndsWithThemOnScreen) {
    FakePort port;
    port.type("x");
    Console console(port);
    // Puts text on the screen first, so that leftovers from an earlier screen would show up
    // against the golden rows.
    console.print("something from the menu", PrintEnd::Newline);
    runClosing(console, port);

    expectGoldenScreen(port.screen(), "screens/fixtures/closing-screen.txt");
    EXPECT_EQ(console.screen().cursorRow(), 14);
    EXPECT_EQ(console.screen().cursorCol(), 1);
}

TEST(ClosingScreen, WaitEndsAtTheFirstKeyOrAfterExactly8000Polls) {
    struct Case {
        const char* name;
        int idleBefore;  // polls that find nothing before the key comes
        bool key;        // whether a key comes at all
        int expectedPolls;
        std::size_t keysLeft;
    };
    // A key after n idle polls is found at poll n + 1: 4999 gives 5000, and 7999 gives 8000, the
    // last one made. After 8000 idle polls the wait is already over, so the key stays in the queue
    // and keysLeft is 1.
    const Case cases[] = {
        {"key already waiting", 0, true, 1, 0},         {"no key at all", 0, false, 8000, 0},
        {"key at poll 5000", 4999, true, 5000, 0},      {"key at the last poll", 7999, true, 8000, 0},
        {"key one poll too late", 8000, true, 8000, 1},
    };
    const std::vector<std::string> golden = goldenRows("screens/fixtures/closing-screen.txt");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePort port;
        port.idle(c.idleBefore);
        if (c.key) port.type("x");
        Console console(port);
        runClosing(console, port);
        EXPECT_EQ(port.polls(), c.expectedPolls);
        EXPECT_EQ(port.keysLeft(), c.keysLeft);
        EXPECT_TRUE(port.pausesMs().empty()) << "the polls must follow one another with no pause";
        // Nothing printed or cleared between the text and the end.
        EXPECT_EQ(trimRight(port.screen().rowText(2)), golden[1]);
        // Rows count from 1 and the golden vector from 0, so row 12 is golden[11].
        EXPECT_EQ(trimRight(port.screen().rowText(12)), golden[11]);
    }
}

TEST(ClosingScreen, CtrlBreakIsNoKeyForTheWait) {
    FakePort port;
    port.key(Key::brk());
    Console console(port);
    runClosing(console, port);
    // The same count as with no key at all: Ctrl+Break neither ends the wait nor shortens it.
    EXPECT_EQ(port.polls(), 8000);
}

TEST(ClosingScreen, EndOfRedirectedInputEndsTheWaitAtTheFirstPoll) {
    // No key is queued, yet one poll is expected instead of 8000, because redirected input that
    // has ended can bring no later key.
    FakePort port(/*redirected=*/true);
    Console console(port);
    runClosing(console, port);
    EXPECT_EQ(port.polls(), 1);
}

}  // namespace
}  // namespace kestravo
