/*
 * Drives a Console over a fake port and checks what ends up on the screen model, where the cursor
 * stands, which keys are used up and how the program ends. Rows and columns count from 1; rows 1
 * to 24 form the window that scrolls, while row 25 stays put and can hold the key labels. Column
 * 81 is a real cursor state: the row is full and the wrap waits for further output. Keys are
 * queued on the port before the call that reads them. Calls that end the program run through
 * exitStatusOf, which hands back their exit status.
 */
#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <string>

#include "console/Console.h"
#include "console/ExitStatus.h"
#include "support/FakePort.h"
#include "support/ConsoleTesting.h"

namespace kestravo {
namespace {

using namespace kestravo::testing;

// Captures the message and accepts any address of the right form, so the tests do not depend on
// its value.
const std::regex kReportLine("(.*) in module KESTRAVO at address [0-9A-F]{4}:[0-9A-F]{4}");

// --- placing print items -------------------------------------------------------

TEST(ConsoleText, EightyCharactersWithNewlineFillOneRow) {
    FakePort port;
    Console console(port);
    console.clear();
    console.print(std::string(80, 'x'), PrintEnd::Newline);
    console.print("next", PrintEnd::Stay);
    EXPECT_EQ(console.screen().rowText(1), std::string(80, 'x'));
    EXPECT_EQ(trimmedRow(console, 2), "next");
    EXPECT_EQ(cursorOf(console), (Cursor{2, 5}));
}

// An item starts in place if it fits in the room left on the row or if the cursor is at column 1;
// otherwise a newline comes first. From column 80 the room is 1, so two characters go to row 4. A
// hundred from column 5 also start on row 4, fill its 80 columns and leave 20 on row 5, with the
// cursor at column 21.
TEST(ConsoleText, FitRuleDecidesWhereAnItemStarts) {
    struct Case {
        int col;
        std::size_t length;
        Cursor start;  // where the first character lands (the item starts on row 3)
        Cursor after;
    };
    const Case cases[] = {
        {2, 79, {3, 2}, {3, 81}},   // fits exactly, ends in column 80
        {10, 79, {4, 1}, {4, 80}},  // too long for the room left: next row
        {80, 1, {3, 80}, {3, 81}}, {80, 2, {4, 1}, {4, 3}},
        {1, 80, {3, 1}, {3, 81}},  {1, 100, {3, 1}, {4, 21}},  // longer than a row: starts in place, wraps
        {5, 100, {4, 1}, {5, 21}},  // longer than a row: next row first, then wraps
    };
    for (const Case& c : cases) {
        FakePort port;
        Console console(port);
        console.clear();
        console.locate(3, c.col);
        std::string text(c.length, 'a');
        // A distinct first character shows where the item began, which a run of equal letters
        // could not.
        text.front() = 'S';
        console.print(text, PrintEnd::Stay);
        EXPECT_EQ(console.screen().rowText(c.start.row)[std::size_t(c.start.col - 1)], 'S')
            << c.length << " characters from column " << c.col;
        EXPECT_EQ(cursorOf(console), c.after) << c.length << " characters from column " << c.col;
        // An item moved down must leave no part of itself behind on row 3.
        if (c.start.row != 3) {
            EXPECT_EQ(trimmedRow(console, 3), "") << c.length << " characters from column " << c.col;
        }
    }
}

TEST(ConsoleText, EmptyTextNeverMovesTheCursor) {
    for (int col : {1, 40, 80}) {
        FakePort port;
        Console console(port);
        console.clear();
        console.locate(2, col);
        console.print("", PrintEnd::Stay);
        EXPECT_EQ(cursorOf(console), (Cursor{2, col}));
    }
    // Not even past the end of a row: column 81 stays column 81.
    FakePort port;
    Console console(port);
    console.clear();
    console.print(std::string(80, 'x'), PrintEnd::Stay);
    console.print("", PrintEnd::Stay);
    EXPECT_EQ(cursorOf(console), (Cursor{1, 81}));
}

TEST(ConsoleText, TextEndingInColumn80DefersItsWrap) {
    FakePort port;
    Console console(port);
    console.clear();
    console.locate(1, 71);
    console.print("0123456789", PrintEnd::Stay);
    EXPECT_EQ(cursorOf(console), (Cursor{1, 81}));
    // No room is left at column 81, so this character first takes the cursor to row 2.
    console.print("B", PrintEnd::Stay);
    EXPECT_EQ(console.screen().rowText(1).substr(70), "0123456789");
    EXPECT_EQ(trimmedRow(console, 2), "B");
    EXPECT_EQ(cursorOf(console), (Cursor{2, 2}));
    // A newline at column 81 is a single newline.
    console.print(std::string(79, 'y'), PrintEnd::Newline);
    // The 79 characters fill columns 2 to 80 of row 2; were the pending wrap and the newline both
    // carried out, the cursor would stand on row 4.
    EXPECT_EQ(cursorOf(console), (Cursor{3, 1}));
}

// --- newline and scrolling -------------------------------------------------------

TEST(ConsoleText, NewlineOnRow24ScrollsTheWindowOnly) {
    FakePort port;
    Console console(port);
    labelRows(console);
    console.setKeyLabels(true);
    // Taken before the scroll, so row 25 can be compared with itself afterwards.
    const std::string labels = console.screen().rowText(25);
    console.locate(24, 10);
    console.print("last", PrintEnd::Newline);
    EXPECT_EQ(trimmedRow(console, 1), "row 2");
    EXPECT_EQ(trimmedRow(console, 22), "row 23");
    // "row 24" ends in column 6 and the item starts in column 10, hence three blanks between.
    EXPECT_EQ(trimmedRow(console, 23), "row 24   last");
    EXPECT_EQ(trimmedRow(console, 24), "");
    EXPECT_EQ(console.screen().rowText(25), labels);
    EXPECT_EQ(cursorOf(console), (Cursor{24, 1}));
}

TEST(ConsoleText, NewlineOnRow25ScrollsRows1To24AndLandsOnRow24) {
    FakePort port;
    Console console(port);
    labelRows(console);
    console.locate(25, 10);
    console.print("on 25", PrintEnd::Newline);
    EXPECT_EQ(trimmedRow(console, 25), "         on 25");  // row 25 never moves
    EXPECT_EQ(trimmedRow(console, 1), "row 2");
    EXPECT_EQ(trimmedRow(console, 23), "row 24");
    EXPECT_EQ(trimmedRow(console, 24), "");
    EXPECT_EQ(cursorOf(console), (Cursor{24, 1}));
}

TEST(ConsoleText, WrapPastRow25ContinuesOnRow24) {
    FakePort port;
    Console console(port);
    labelRows(console);
    console.locate(25, 80);
    console.print("AB", PrintEnd::Stay);  // too long for the room: a newline first
    EXPECT_EQ(trimmedRow(console, 25), "");
    EXPECT_EQ(trimmedRow(console, 24), "AB");
    EXPECT_EQ(trimmedRow(console, 23), "row 24");
    // A text that starts on row 25 fills it and wraps onto row 24.
    console.locate(25, 1);
    // These 81 characters are longer than a row, so from column 1 they start in place; the wrap
    // then scrolls the window once more, which lifts "AB" to row 23.
    console.print(std::string(80, 'L') + "M", PrintEnd::Stay);
    EXPECT_EQ(console.screen().rowText(25), std::string(80, 'L'));
    EXPECT_EQ(trimmedRow(console, 24), "M");
    EXPECT_EQ(trimmedRow(console, 23), "AB");
    EXPECT_EQ(cursorOf(console), (Cursor{24, 2}));
}

// --- print zones ---------------------------------------------------------------

TEST(ConsoleText, NextZoneMovesToTheNextFourteenColumnZone) {
    // Zones begin at columns 1, 15, 29, 43 and 57. The move is counted from where the text ends:
    // fourteen characters from column 1 leave the cursor at 15, already a zone start, so it goes
    // on to 29.
    struct Case {
        int col;
        const char* text;
        Cursor after;  // the item is printed on row 5
    };
    const Case cases[] = {
        {1, "", {5, 15}},  // an empty text at column 1 still moves a whole zone
        {1, "abc", {5, 15}},
        {1, "abcdefghijklmn", {5, 29}},  // ends on a zone's first column: a whole zone more
        {15, "", {5, 29}},
        {27, "", {5, 29}},
        {29, "", {5, 43}},
        {43, "", {5, 57}},
        {56, "", {5, 57}},
        {57, "", {6, 1}},  // no room for a zone after 57: the next row
        {70, "", {6, 1}},
        {80, "", {6, 1}},
        {71, "0123456789", {6, 1}},  // ends in column 80: one newline, no empty row
    };
    for (const Case& c : cases) {
        FakePort port;
        Console console(port);
        console.clear();
        console.locate(5, c.col);
        console.print(c.text, PrintEnd::NextZone);
        EXPECT_EQ(cursorOf(console), c.after) << "\"" << c.text << "\" from column " << c.col;
        // Moving from row 5 to row 6 stays inside the window, so no scroll may happen.
        EXPECT_EQ(console.screen().scrollCount(), 0u);
    }
}

TEST(ConsoleText, NextZoneWritesBlanksOverWhatWasThere) {
    FakePort port;
    Console console(port);
    console.clear();
    console.print(std::string(30, '#'), PrintEnd::Stay);
    console.locate(1, 1);
    // The text covers columns 1 and 2, the blanks overwrite 3 to 14, and the marks from column 15
    // on survive.
    console.print("ab", PrintEnd::NextZone);
    EXPECT_EQ(console.screen().rowText(1).substr(0, 16), "ab            ##");
}

// --- locate ------------------------------------------------------------------

TEST(ConsoleText, LocateAcceptsTheScreenAndRow25WhileLabelsAreOff) {
    const Cursor valid[] = {{1, 1}, {24, 80}, {25, 1}, {25, 80}, {12, 40}};
    for (const Cursor& to : valid) {
        FakePort port;
        Console console(port);
        console.locate(to.row, to.col);
        EXPECT_EQ(cursorOf(console), to);
    }
}

TEST(ConsoleText, LocateOutsideTheScreenIsAnIllegalFunctionCall) {
    struct Case {
        Cursor to;
        bool labelsOn;
    };
    const Case cases[] = {
        {{0, 1}, false},   {{26, 1}, false}, {{1, 0}, false},  {{1, 81}, false},
        {{-3, -3}, false}, {{25, 1}, true},  {{25, 80}, true},
    };
    for (const Case& c : cases) {
        // With redirected input the error report does not wait for a key, so no key has to be
        // queued.
        FakePort port(/*redirected=*/true);
        Console console(port);
        console.clear();
        // While the labels are on, row 25 is theirs and even its valid columns are refused.
        if (c.labelsOn) console.setKeyLabels(true);
        // Fixes where the report lands: it begins with a newline, so from row 3 its message is on
        // row 4.
        console.locate(3, 1);
        EXPECT_EQ(exitStatusOf([&] { console.locate(c.to.row, c.to.col); }), kExitFailure)
            << "locate(" << c.to.row << "," << c.to.col << ")";
        std::smatch match;
        const std::string line = trimmedRow(console, 4);
        ASSERT_TRUE(std::regex_match(line, match, kReportLine)) << line;
        EXPECT_EQ(match[1], "Illegal function call");
        EXPECT_EQ(port.exitStatus(), kExitFailure);
    }
}

// --- key label line ----------------------------------------------------------

std::string keyLabelRow() {
    // Ten slots of eight columns make exactly 80; the key number is padded with blanks to its
    // slot's width, so "10" gets six.
    std::string row;
    for (int key = 1; key <= 10; ++key) {
        std::string slot = std::to_string(key);
        slot.resize(8, ' ');
        row += slot;
    }
    return row;
}

TEST(ConsoleText, KeyLabelsSurviveClearUntilSwitchedOff) {
    FakePort port;
    Console console(port);
    console.clear();
    EXPECT_EQ(trimmedRow(console, 25), "");
    console.setKeyLabels(true);
    EXPECT_EQ(console.screen().rowText(25), keyLabelRow());
    console.print("text", PrintEnd::Newline);
    // The labels must survive repeated clears, not just the first.
    console.clear();
    console.clear();
    EXPECT_EQ(console.screen().rowText(25), keyLabelRow());
    EXPECT_EQ(trimmedRow(console, 1), "");
    console.setKeyLabels(false);
    EXPECT_EQ(trimmedRow(console, 25), "");
    // Once switched off, the labels must not come back with the next clear.
    console.clear();
    EXPECT_EQ(trimmedRow(console, 25), "");
}

TEST(ConsoleText, ClearWithLabelsOffBlanksWhatWasPrintedOnRow25) {
    FakePort port;
    Console console(port);
    console.locate(25, 1);
    console.print("stray", PrintEnd::Stay);
    console.clear();
    EXPECT_EQ(trimmedRow(console, 25), "");
    EXPECT_EQ(cursorOf(console), (Cursor{1, 1}));
}

// --- program end ---------------------------------------------------------------

TEST(ConsoleText, EndProgramBlanksTheLabelsAndLeavesTheRest) {
    for (bool labelsOn : {false, true}) {
        FakePort port;
        Console console(port);
        labelRows(console);
        if (labelsOn) console.setKeyLabels(true);
        console.locate(7, 33);
        EXPECT_EQ(exitStatusOf([&] { endProgram(console); }), kExitOk);
        EXPECT_EQ(port.exitStatus(), kExitOk);
        // What the port was last shown, as distinct from the console's own model: the blanked row
        // must have been presented before the program ended.
        const Screen& shown = port.screen();
        EXPECT_EQ(shown.rowText(25), std::string(80, ' ')) << "labels on: " << labelsOn;
        for (int row = 1; row <= kWindowRows; ++row) {
            EXPECT_EQ(shown.rowText(row), console.screen().rowText(row));
        }
        EXPECT_EQ(trimmedRow(console, 7), "row 7");
        EXPECT_EQ(shown.cursorRow(), 7);
        EXPECT_EQ(shown.cursorCol(), 33);
    }
}

// --- keys ----------------------------------------------------------------------

TEST(ConsoleText, InkeyGivesCharactersAndScanCodes) {
    // Extended keys come as two characters, a NUL and the scan code. The expected text is a
    // std::string because a C string would end at the NUL.
    struct Case {
        Key key;
        std::string text;
    };
    const Case cases[] = {
        {Key::ch('a'), "a"},
        {Key::ch(13), "\r"},
        {Key::ch(27), "\x1b"},
        {Key::ch(3), "\x03"},  // Ctrl+C is a character key
        {Key::ext(scan::F1), std::string{'\0', char(59)}},
        {Key::ext(scan::F10), std::string{'\0', char(68)}},
        {Key::ext(scan::Up), std::string{'\0', char(72)}},
        {Key::ext(scan::Del), std::string{'\0', char(83)}},
    };
    for (const Case& c : cases) {
        FakePort port;
        Console console(port);
        port.key(c.key);
        EXPECT_EQ(console.inkey(), c.text);
        EXPECT_EQ(console.inkey(), "");  // nothing else waits
    }
}

TEST(ConsoleText, InkeyKeepsTypingOrderAndDropsCtrlBreak) {
    FakePort port;
    Console console(port);
    // The break uses up one call: it gives the same empty string as no key at all, but the keys
    // behind it stay in order.
    port.type("ab").key(Key::brk()).type("c");
    EXPECT_EQ(console.inkey(), "a");
    EXPECT_EQ(console.inkey(), "b");
    EXPECT_EQ(console.inkey(), "");  // the break is taken and dropped
    EXPECT_EQ(console.inkey(), "c");
    EXPECT_EQ(port.keysLeft(), 0u);
    EXPECT_EQ(console.inkey(), "");
}

// A typed character that code page 437 lacks is still a key press: the
// closing screen's poll and every "any key" wait must see it, or the user's
// key would be ignored.
TEST(ConsoleText, InkeyReportsAKeyWithoutACp437CharacterAsPressed) {
    FakePort port;
    Console console(port);
    port.key(Key::refused()).type("a");
    const std::string pressed = console.inkey();
    // One character long and not the next key's: what that character is remains open.
    EXPECT_EQ(pressed.size(), 1u);
    EXPECT_NE(pressed, "a");
    EXPECT_EQ(console.inkey(), "a");
    EXPECT_EQ(console.inkey(), "");
}

TEST(ConsoleText, EndOfRedirectedInputEndsTheProgramNormally) {
    FakePort port(/*redirected=*/true);
    Console console(port);
    port.type("x");
    EXPECT_EQ(console.inkey(), "x");
    // Once the input has ended no key can come any more, so inkey ends the program; returning an
    // empty string would keep a polling loop running forever.
    EXPECT_EQ(exitStatusOf([&] { console.inkey(); }), kExitOk);
    EXPECT_EQ(port.exitStatus(), kExitOk);
}

TEST(ConsoleText, WaitForKeyIgnoresCtrlBreakButNotCtrlC) {
    {
        FakePort port;
        Console console(port);
        // Two breaks with an idle poll between them must not end the wait; "x" does, and the four
        // letters of "left" remain.
        port.key(Key::brk()).idle().key(Key::brk()).type("x").type("left");
        waitForKey(console);
        EXPECT_EQ(port.keysLeft(), 4u);  // "x" ended the wait; "left" still waits
    }
    {
        FakePort port;
        Console console(port);
        port.key(Key::ch(3)).type("y");
        waitForKey(console);
        EXPECT_EQ(port.keysLeft(), 1u);
    }
    {
        FakePort port;
        Console console(port);
        port.key(Key::brk());
        // The fake port throws once its queue is used up, which stands here for a wait that would
        // go on.
        EXPECT_THROW(waitForKey(console), FakeKeysExhausted);  // still waiting after the break
    }
}

TEST(ConsoleText, WaitForKeyWritesNothing) {
    FakePort port;
    Console console(port);
    labelRows(console);
    console.locate(9, 9);
    // A copy, not a reference: the loop would otherwise compare the screen with itself.
    const Screen before = console.screen();
    port.type("k");
    waitForKey(console);
    for (int row = 1; row <= kRows; ++row) EXPECT_EQ(console.screen().rowText(row), before.rowText(row));
    EXPECT_EQ(cursorOf(console), (Cursor{9, 9}));
    EXPECT_EQ(port.screen().cursorShape(), CursorShape::Hidden);
}

TEST(ConsoleText, WaitForKeyAtTheEndOfRedirectedInputEndsNormally) {
    FakePort port(/*redirected=*/true);
    Console console(port);
    EXPECT_EQ(exitStatusOf([&] { waitForKey(console); }), kExitOk);
}

TEST(ConsoleText, PromptAnyKeyWritesOnRow24AndWaits) {
    FakePort port;
    Console console(port);
    console.clear();
    console.locate(3, 50);
    port.key(Key::brk()).key(Key::ext(scan::F1)).type("z");
    promptAnyKey(console);
    // 23 blanks and the 23 characters of the message end in column 46, which leaves 34 blanks and
    // puts the cursor at 47.
    EXPECT_EQ(console.screen().rowText(24),
              std::string(23, ' ') + "HIT ANY KEY TO CONTINUE" + std::string(80 - 46, ' '));
    EXPECT_EQ(cursorOf(console), (Cursor{24, 47}));
    EXPECT_EQ(port.keysLeft(), 1u);                                      // F1 ended it
    EXPECT_EQ(port.screen().rowText(24), console.screen().rowText(24));  // shown before the wait
}

// --- fatal error report ------------------------------------------------------------

TEST(ConsoleText, FatalErrorReportWaitsForAFreshKey) {
    FakePort port;
    Console console(port);
    console.clear();
    console.locate(5, 10);
    console.print("partial", PrintEnd::Stay);
    // "q" was typed before the report: it is discarded, and a break during
    // the wait is no key either.
    port.type("q").idle().key(Key::brk()).type("z");
    EXPECT_EQ(exitStatusOf([&] { fatalError(console, "Division by zero"); }), kExitFailure);
    EXPECT_EQ(trimmedRow(console, 5), "         partial");
    std::smatch match;
    const std::string line = trimmedRow(console, 6);
    ASSERT_TRUE(std::regex_match(line, match, kReportLine)) << line;
    EXPECT_EQ(match[1], "Division by zero");
    // The report is a newline, the message, an empty row, and the prompt with its newline, so the
    // cursor ends on row 9.
    EXPECT_EQ(trimmedRow(console, 7), "");
    EXPECT_EQ(trimmedRow(console, 8), "Hit any key to return to system");
    EXPECT_EQ(cursorOf(console), (Cursor{9, 1}));
    // The pause happens once here, where the report waits for a key; the redirected case below has
    // none.
    EXPECT_EQ(port.pausesMs(), std::vector<int>{Console::kFinalPauseMs});
    EXPECT_EQ(port.discards(), 1);
    EXPECT_EQ(port.keysLeft(), 0u);
    EXPECT_EQ(port.exitStatus(), kExitFailure);
}

TEST(ConsoleText, FatalErrorReportNeedsAKeyAfterTheDiscard) {
    FakePort port;
    Console console(port);
    // Keys typed ahead are thrown away before the wait, so none is left to end it and the port
    // runs dry.
    port.type("typed ahead");
    EXPECT_THROW(fatalError(console, "Overflow"), FakeKeysExhausted);
    EXPECT_EQ(port.discards(), 1);
}

TEST(ConsoleText, FatalErrorWithRedirectedInputLeavesOutTheWait) {
    FakePort port(/*redirected=*/true);
    Console console(port);
    console.clear();
    // The report's first newline scrolls the window and puts the message on row 24; the newline
    // after it scrolls again and lifts the message to row 23.
    console.locate(24, 1);
    port.type("rest");
    EXPECT_EQ(exitStatusOf([&] { fatalError(console, "Overflow"); }), kExitFailure);
    // From row 24 the report scrolls the window: the message ends up on row 23.
    std::smatch match;
    const std::string line = trimmedRow(console, 23);
    ASSERT_TRUE(std::regex_match(line, match, kReportLine)) << line;
    EXPECT_EQ(match[1], "Overflow");
    EXPECT_EQ(trimmedRow(console, 24), "");
    EXPECT_EQ(cursorOf(console), (Cursor{24, 1}));
    EXPECT_TRUE(port.pausesMs().empty());
    // Nothing is discarded: the four characters of "rest" are still in the input.
    EXPECT_EQ(port.keysLeft(), 4u);
    EXPECT_EQ(port.exitStatus(), kExitFailure);
}

// --- start-up ----------------------------------------------------------------------

TEST(ConsoleText, StartOnRow25IsTakenAsRow24AfterOneScroll) {
    FakePort port;
    // Set before the Console is made, because the constructor takes its start position from the
    // port.
    port.setInitialCursor(25, 1);
    Console console(port);
    EXPECT_EQ(cursorOf(console), (Cursor{24, 1}));
    // Row 25 lies outside the scrolling window, so printing must not begin there; one scroll frees
    // row 24 for it.
    EXPECT_EQ(console.screen().scrollCount(), 1u);
    console.print("first", PrintEnd::Stay);
    EXPECT_EQ(trimmedRow(console, 24), "first");
    EXPECT_EQ(trimmedRow(console, 25), "");
}

TEST(ConsoleText, StartElsewhereKeepsTheTerminalsCursor) {
    FakePort port;
    port.setInitialCursor(10, 5);
    Console console(port);
    EXPECT_EQ(cursorOf(console), (Cursor{10, 5}));
    EXPECT_EQ(console.screen().scrollCount(), 0u);
    EXPECT_EQ(console.screen().clearCount(), 0u);  // the screen is not cleared at start
    console.print("x", PrintEnd::Stay);
    // Column 5 is index 4 of the row's text.
    EXPECT_EQ(console.screen().rowText(10)[4], 'x');
}

}  // namespace
}  // namespace kestravo
