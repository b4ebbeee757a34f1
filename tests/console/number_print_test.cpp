/*
 * Prints numbers through a Console on a FakePort and reads back the screen rows and the cursor.
 * printNumber keeps its text in one piece and starts a new row if it doesn't fit, while printUsing
 * writes from the cursor and wraps wherever the row ends. Both finish with a PrintEnd that decides
 * where the cursor goes. Rows and columns count from 1, and column 81 means that the row is full
 * but the cursor hasn't moved to the next one yet.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "console/Console.h"
#include "console/ExitStatus.h"
#include "support/FakePort.h"
#include "support/ConsoleTesting.h"

namespace kestravo {
namespace {

using namespace kestravo::testing;

// The text needs its full length, with sign place and trailing blank, and 81 - col places are
// left. From column 78 that is 3, too few for " 20 ", so it starts at column 1 of the next row.
TEST(PrintNumber, WholeNumberTextIsPlacedByTheFitRule) {
    struct Case {
        int col;
        float value;
        const char* text;
        // Where the first character lands, which for a positive number is the blank in the sign
        // place.
        Cursor textStart;
    };
    const Case cases[] = {
        {78, 20.0f, " 20 ", {6, 1}},                  // needs 4 places, 3 are left
        {77, 20.0f, " 20 ", {5, 77}},                 // exactly 4 left: fits, ends in column 80
        {79, -3.0f, "-3 ", {6, 1}},                   // the sign and the trailing blank count
        {68, 12345678.0f, " 1.234568E+07 ", {6, 1}},  // 14 places, 13 left
        {67, 12345678.0f, " 1.234568E+07 ", {5, 67}},
        {1, 0.5f, " .5 ", {5, 1}},
    };
    for (const Case& c : cases) {
        FakePort port;
        Console console(port);
        console.clear();
        // Row 5 is far from the bottom, so going on to row 6 doesn't scroll the window.
        console.locate(5, c.col);
        console.printNumber(c.value, PrintEnd::Stay);
        const std::string text = c.text;
        EXPECT_EQ(
            console.screen().rowText(c.textStart.row).substr(std::size_t(c.textStart.col - 1), text.size()),
            text)
            << "from column " << c.col;
        // A text that moved down must leave no part of itself behind.
        if (c.textStart.row != 5) {
            EXPECT_EQ(trimmedRow(console, 5), "") << "from column " << c.col;
        }
        // For the texts that end in column 80 this expects column 81 of the same row, for example
        // 77 + 4.
        EXPECT_EQ(cursorOf(console), (Cursor{c.textStart.row, c.textStart.col + int(text.size())}))
            << "from column " << c.col;
    }
}

TEST(PrintNumber, TwentyAtColumn78StartsTheNextRow) {
    FakePort port;
    Console console(port);
    console.clear();
    console.locate(3, 78);
    console.printNumber(20.0f, PrintEnd::Stay);
    EXPECT_EQ(trimmedRow(console, 3), "");
    EXPECT_EQ(console.screen().rowText(4).substr(0, 4), " 20 ");
    EXPECT_EQ(cursorOf(console), (Cursor{4, 5}));
}

TEST(PrintNumber, EndsLikeAPrint) {
    struct Case {
        PrintEnd end;
        Cursor after;
    };
    const Case cases[] = {
        {PrintEnd::Stay, {1, 5}},
        {PrintEnd::Newline, {2, 1}},
        {PrintEnd::NextZone, {1, 15}},
    };
    for (const Case& c : cases) {
        FakePort port;
        Console console(port);
        console.clear();
        console.printNumber(20.0f, c.end);
        // Trimming hides the trailing blank; the cursor in column 5 after Stay shows it was
        // written.
        EXPECT_EQ(trimmedRow(console, 1), " 20");
        EXPECT_EQ(cursorOf(console), c.after);
    }
}

// The first number leaves the cursor at column 81. The row changes only when the second one is
// printed, so a full row alone adds no empty line.
TEST(PrintNumber, AfterColumn80TheNextNumberTakesTheNextRow) {
    FakePort port;
    Console console(port);
    console.clear();
    console.locate(1, 77);
    console.printNumber(20.0f, PrintEnd::Stay);
    EXPECT_EQ(cursorOf(console), (Cursor{1, 81}));
    console.printNumber(-1.5f, PrintEnd::Stay);
    EXPECT_EQ(console.screen().rowText(1).substr(76), " 20 ");
    EXPECT_EQ(trimmedRow(console, 2), "-1.5");
}

// " 12.35" has six characters and three places are left, so it splits into " 12" and ".35".
// printNumber would have moved it down whole.
TEST(PrintUsing, WritesFromTheCursorAndWrapsWithoutTheFitRule) {
    FakePort port;
    Console console(port);
    console.clear();
    console.locate(1, 78);
    console.printUsing("###.##", {12.345f}, PrintEnd::Stay);
    EXPECT_EQ(console.screen().rowText(1).substr(77), " 12");
    EXPECT_EQ(trimmedRow(console, 2), ".35");
    EXPECT_EQ(cursorOf(console), (Cursor{2, 4}));
}

// The picture is 13 characters, 8 for the field and 5 blanks, and is used once per value, giving
// 39. The newline comes once, after the last value.
TEST(PrintUsing, ThreeValuesThenOneNewline) {
    FakePort port;
    Console console(port);
    console.clear();
    console.printUsing("#####.##     ", {1.0f, 20.0f, 300.0f}, PrintEnd::Newline);
    const std::string groups =
        "    1.00     "
        "   20.00     "
        "  300.00     ";
    EXPECT_EQ(console.screen().rowText(1), groups + std::string(80 - 39, ' '));
    EXPECT_EQ(cursorOf(console), (Cursor{2, 1}));
    // Stay leaves the cursor after the last literal blank.
    console.printUsing("#####.##     ", {1.0f, 20.0f, 300.0f}, PrintEnd::Stay);
    EXPECT_EQ(cursorOf(console), (Cursor{2, 40}));
}

// Row 24 is the last of the scrolling window: the printed line moves up to row 23 and the cursor
// stays on row 24.
TEST(PrintUsing, NewlineOnRow24ScrollsTheWindow) {
    FakePort port;
    Console console(port);
    console.clear();
    console.locate(24, 1);
    console.printUsing("###.##", {-0.001f}, PrintEnd::Newline);
    EXPECT_EQ(trimmedRow(console, 23), " -0.00");
    EXPECT_EQ(trimmedRow(console, 24), "");
    EXPECT_EQ(cursorOf(console), (Cursor{24, 1}));
}

TEST(PrintUsing, LiteralsAreCodePage437Characters) {
    FakePort port;
    Console console(port);
    console.clear();
    console.printUsing("║###.##║", {99.995f}, PrintEnd::Stay);
    EXPECT_EQ(console.screen().cell(1, 1), 0xBA);
    // Each border sign fills one cell, however many bytes it takes in the picture, so 8 cells are
    // written and the cursor ends in column 9.
    EXPECT_EQ(console.screen().rowBytes(1).substr(1, 7), "100.00\xBA");
    EXPECT_EQ(cursorOf(console), (Cursor{1, 9}));
}

// The first picture has no field, and the second has 25 places where 24 are the most allowed.
TEST(PrintUsing, ABadPictureIsAFatalError) {
    for (const char* picture : {"TOTAL", "#########################"}) {
        FakePort port(/*redirected=*/true);
        Console console(port);
        console.clear();
        console.locate(10, 5);
        // The fatal error arrives as a ProgramExit exception, so a normal return is itself a
        // failure.
        try {
            console.printUsing(picture, {1.0f}, PrintEnd::Newline);
            ADD_FAILURE() << "printUsing returned for picture " << picture;
        } catch (const ProgramExit& exit) {
            EXPECT_EQ(exit.status, kExitFailure);
        }
        EXPECT_EQ(port.exitStatus(), kExitFailure);
        // Nothing of the picture was written; the report starts on the next row.
        EXPECT_EQ(trimmedRow(console, 10), "") << picture;
        // The address may be any hex digits, but regex_match needs the whole trimmed row to fit
        // the pattern.
        EXPECT_TRUE(std::regex_match(trimmedRow(console, 11),
                                     std::regex("Illegal function call in module KESTRAVO at address "
                                                "[0-9A-F]{4}:[0-9A-F]{4}")))
            << trimmedRow(console, 11);
    }
}

}  // namespace
}  // namespace kestravo
