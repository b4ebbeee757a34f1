// The renderer's bytes, played into a small terminal emulator: what the
// terminal ends up showing must be the screen model, in the window's top-left
// corner, with nothing written outside the window, and in few bytes.
#include "terminal/Renderer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "console/Cp437.h"
#include "support/ScreenText.h"
#include "support/TestTerminal.h"

namespace kestravo {
namespace {

using testing::expectShows;
using testing::putText;
using testing::repeated;
using testing::Terminal;

// Starts each frame with an empty string, so the result is that frame's bytes alone and its size
// can be checked. The renderer remembers what it has drawn, so results must be fed to the same
// Terminal in the order they were made, none left out.
std::string render(Renderer& renderer, const Screen& screen) {
    std::string out;
    renderer.render(screen, out);
    return out;
}

// The least any renderer can write: the UTF-8 of every non-blank cell, and
// one cursor move to the first non-blank cell of each row that has one.
std::size_t lowerBound(const Screen& screen) {
    // Blanks inside a row cost nothing here, although a renderer must write them or move past
    // them, so real output may exceed this figure. Callers allow a margin instead of expecting
    // equality.
    std::size_t bytes = 0;
    for (int r = 1; r <= kRows; ++r) {
        int first = 0;
        for (int c = 1; c <= kCols; ++c) {
            if (screen.cell(r, c) == ' ') continue;
            // Columns count from 1, so 0 can stand for "no non-blank cell yet"; a wholly blank row
            // keeps it and adds no cursor move.
            if (first == 0) first = c;
            std::string glyph;
            cp437::appendUtf8(glyph, cp437::toUnicode(screen.cell(r, c)));
            bytes += glyph.size();
        }
        // The move is built as text because its length depends on the digits: row 22 of the report
        // starts at column 5, and ESC [22;5H is 7 bytes.
        if (first != 0) bytes += ("\x1b[" + std::to_string(r) + ";" + std::to_string(first) + "H").size();
    }
    return bytes;
}

// Leaves no cell blank: 1 + 78 + 1, 1 + 39 * 2 + 1 and 40 * 2 each fill 80 columns. All its
// characters take three bytes in UTF-8, so the cells alone come to 2000 * 3 = 6000 bytes.
Screen boxScreen() {
    Screen screen;
    putText(screen, 1, 1, "╔" + repeated("═", 78) + "╗");
    for (int r = 2; r <= 23; ++r) putText(screen, r, 1, "║" + repeated("─┼", 39) + "║");
    putText(screen, 24, 1, "╚" + repeated("═", 78) + "╝");
    putText(screen, 25, 1, repeated("█▓", 40));
    return screen;
}

// The sparse counterpart of the box screen: rows 21, 23 and 25 stay blank and row 24 starts at
// column 24. Other tests rely on its columns, such as the figure 0.30 at columns 63 to 66, so
// shifting the text breaks them.
Screen reportScreen() {
    Screen screen;
    putText(screen, 1, 1, " ╔════════════════════DISTANCES ARE IN MILES FROM GROUND ZERO═════════════════╗");
    for (int r = 2; r <= 20; ++r) {
        putText(screen, r, 1, " ║ 18000 RAD │ IMMEDIATE PERMANENT INCAPACITATION          │  0.30  ║");
    }
    putText(screen, 22, 1, "    PROMPT DOSE IS THAT DOSE RECIEVED IN THE FIRST MINUTE AFTER DETONATION");
    putText(screen, 24, 24, "HIT ANY KEY TO CONTINUE");
    return screen;
}

TEST(Renderer, DrawsFullScreensCloseToTheLeastBytesAndNothingWhenUnchanged) {
    const struct {
        const char* name;
        Screen screen;
    } cases[] = {{"box characters", boxScreen()}, {"report", reportScreen()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Renderer renderer(OutputCharset::utf8());
        Terminal term(25, 80);
        const std::string first = render(renderer, c.screen);
        term.feed(first);
        expectShows(term, c.screen, 25, 80);
        // For the box screen the bound is 6000 bytes of cells plus 166 of moves (nine of 6 bytes,
        // sixteen of 7), so up to 8015 bytes pass.
        EXPECT_LE(double(first.size()), 1.3 * double(lowerBound(c.screen)));
        EXPECT_EQ(render(renderer, c.screen), "");
    }
}

TEST(Renderer, RewritesOnlyChangedCellsAndErasesTailsThatGoBlank) {
    Renderer renderer(OutputCharset::utf8());
    Terminal term(25, 80);
    Screen screen = reportScreen();
    term.feed(render(renderer, screen));

    // Column 40 holds the P of INCAPACITATION, so exactly one cell changes: ESC [5;40H is 7 bytes
    // and the X one more, which leaves 4 of the 12 for the cursor.
    putText(screen, 5, 40, "X");
    const std::string oneCell = render(renderer, screen);
    term.feed(oneCell);
    EXPECT_LE(oneCell.size(), 12u) << "a move, the cell, the cursor back";

    // Blanks row 22 from the T of PROMPT to the end of the row. A move to 22;10 (8 bytes) and an
    // erase to the end of the line (3) make 11, where writing the blanks would take 71 for the
    // spaces alone.
    for (int c = 10; c <= kCols; ++c) screen.setCell(22, c, ' ');
    const std::string tail = render(renderer, screen);
    term.feed(tail);
    EXPECT_NE(tail.find("\x1b[K"), std::string::npos);
    EXPECT_LE(tail.size(), 16u);
    expectShows(term, screen, 25, 80);
}

TEST(Renderer, TurnsWindowScrollsIntoTerminalScrollsAndKeepsRow25) {
    Renderer renderer(OutputCharset::utf8());
    Terminal term(25, 80);
    Screen screen = boxScreen();
    term.feed(render(renderer, screen));

    // All three scrolls happen before one render, so the renderer has to catch up with them
    // together. The texts end in rows 22, 23 and 24, the first having moved up twice.
    for (int n = 1; n <= 3; ++n) {
        screen.scrollWindow();
        putText(screen, 24, 1, "NEW LINE " + std::to_string(n));
    }
    const std::string out = render(renderer, screen);
    term.feed(out);
    // The scroll region has to stop at row 24: line feeds at the bottom of a region move that
    // region alone, which keeps row 25 in place.
    EXPECT_NE(out.find("\x1b[1;24r"), std::string::npos);
    EXPECT_NE(out.find("\n\n\n"), std::string::npos);
    EXPECT_LT(out.size(), 120u) << "a scroll costs tens of bytes, not a repaint";
    expectShows(term, screen, 25, 80);
}

TEST(Renderer, ClearErasesOldContentWhileTheStartLeavesIt) {
    // The terminal's content from before the program: kept where the
    // program has not drawn, until the program clears the window.
    Terminal term(25, 80, U'o');
    Renderer renderer(OutputCharset::utf8());
    Screen screen;
    putText(screen, 3, 5, "HELLO");
    term.feed(render(renderer, screen));
    // Four old cells, HELLO in columns 5 to 9 and 71 old cells make the 80. The model holds blanks
    // around HELLO, yet before a clear they must not be written over what was there.
    EXPECT_EQ(term.rowText(3),
              "oooo"
              "HELLO" +
                  std::string(71, 'o'));
    EXPECT_EQ(term.cell(1, 1), U'o');

    screen.clearWindow();
    putText(screen, 2, 1, "AFTER THE CLEAR");
    term.feed(render(renderer, screen));
    // After the clear a blank in the model is a real blank, so none of the old letters may survive
    // in rows 1 to 24, nor HELLO in row 3.
    for (int r = 1; r <= 24; ++r) {
        EXPECT_EQ(term.rowText(r), std::string(cp437::toUtf8(screen.rowBytes(r)))) << "row " << r;
    }
    // Row 25 is blank in the model: its old content may stay or go.
    const std::u32string old(80, U'o'), blank(80, U' ');
    std::u32string row25;
    for (int c = 1; c <= 80; ++c) row25 += term.cell(25, c);
    EXPECT_TRUE(row25 == old || row25 == blank);
}

// The same cells as `content`, drawn after a clear of the window.
Screen afterAClear(const Screen& before, const Screen& content) {
    // Starting from a copy keeps the cursor of `before`; from `content` the cells alone are taken.
    // Row 25 is copied too, as it lies outside the window that is cleared.
    Screen screen = before;
    screen.clearWindow();
    for (int r = 1; r <= kRows; ++r)
        for (int c = 1; c <= kCols; ++c) screen.setCell(r, c, content.cell(r, c));
    return screen;
}

// A clear of the window followed by the same frame with other figures:
// the terminal still shows the frame, so only the figures are written.
TEST(Renderer, AfterAClearWritesOnlyWhatDiffersFromWhatTheTerminalShows) {
    Renderer renderer(OutputCharset::utf8());
    Terminal term(25, 80, U'o');
    const Screen screen = afterAClear(Screen(), reportScreen());
    term.feed(render(renderer, screen));
    expectShows(term, screen, 25, 80);

    Screen figures = reportScreen();
    // Overwrites 0.30 with 0.45, so two cells really differ, columns 65 and 66. A move to 5;65 (7
    // bytes) and two digits make 9, within the 12 allowed below.
    putText(figures, 5, 63, "0.45");
    const Screen next = afterAClear(screen, figures);
    const std::string second = render(renderer, next);
    term.feed(second);
    expectShows(term, next, 25, 80);
    EXPECT_LE(second.size(), 12u) << "a move and the changed figures, not the frame again";
}

TEST(Renderer, ClipsToASmallWindowAndRepaintsWhenItGrowsBack) {
    Renderer renderer(OutputCharset::utf8());
    Terminal term(25, 80);
    Screen screen = boxScreen();
    screen.setCursor(23, 70);
    screen.setCursorShape(CursorShape::Underline);
    term.feed(render(renderer, screen));

    term.resize(20, 60);
    // The terminal and the renderer learn of the new size separately. If one were left out, the
    // renderer would clip to a different window from the one being checked.
    renderer.resize(20, 60);
    putText(screen, 10, 1, "CHANGED WHILE SMALL");
    term.feed(render(renderer, screen));
    expectShows(term, screen, 20, 60);
    EXPECT_FALSE(term.cursorVisible()) << "the cursor's cell is outside the window";

    term.resize(25, 80);
    renderer.resize(25, 80);
    // The model has not changed since the last render, but the cells beyond row 20 and column 60
    // have to be drawn again, and the cursor at 23;70 shown once more.
    term.feed(render(renderer, screen));
    expectShows(term, screen, 25, 80);
    EXPECT_TRUE(term.cursorVisible());
    EXPECT_EQ(term.cursorRow(), 23);
    EXPECT_EQ(term.cursorCol(), 70);
}

TEST(Renderer, LeavesEverythingPastTheCornerOfAWiderWindowAlone) {
    Terminal term(30, 100, U'z');
    Renderer renderer(OutputCharset::utf8(), CursorShapeDialect::Decscusr, 30, 100);
    renderer.invalidate();  // a repaint: every row of the corner is erased first
    Screen screen = reportScreen();
    term.feed(render(renderer, screen));
    expectShows(term, screen, 25, 80);
    for (int r = 1; r <= 30; ++r) {
        // Rows 1 to 25 are checked from column 81 and rows 26 to 30 from column 1. An erase to the
        // end of the line would blank columns 81 to 100, so it can't be used in a window this
        // wide.
        for (int c = (r <= 25 ? 81 : 1); c <= 100; ++c) ASSERT_EQ(term.cell(r, c), U'z') << r << "," << c;
    }
}

TEST(Renderer, ShowsTheCursorOnlyWhenAskedWithItsShape) {
    const struct {
        CursorShape shape;
        CursorShapeDialect dialect;
        const char* sequence;
    } cases[] = {
        {CursorShape::Underline, CursorShapeDialect::Decscusr, "\x1b[4 q\x1b[?25h"},
        {CursorShape::HalfBlock, CursorShapeDialect::Decscusr, "\x1b[2 q\x1b[?25h"},
        {CursorShape::Underline, CursorShapeDialect::LinuxConsole, "\x1b[?2c\x1b[?25h"},
        {CursorShape::HalfBlock, CursorShapeDialect::LinuxConsole, "\x1b[?4c\x1b[?25h"},
        {CursorShape::Underline, CursorShapeDialect::Keep, "\x1b[?25h"},
        {CursorShape::HalfBlock, CursorShapeDialect::Keep, "\x1b[?25h"},
    };
    for (const auto& c : cases) {
        Renderer renderer(OutputCharset::utf8(), c.dialect);
        Screen screen;
        // The scroll region made the whole window, which puts the cursor home.
        EXPECT_EQ(render(renderer, screen), "\x1b[r\x1b[?25l");
        screen.setCursor(10, 81);  // past the end of the row: shown in column 80
        screen.setCursorShape(c.shape);
        // The comparison is exact, so the order counts: move, then shape, then show. The cursor
        // never appears at its old place or in its old shape.
        EXPECT_EQ(render(renderer, screen), std::string("\x1b[10;80H") + c.sequence);
        screen.setCursorShape(CursorShape::Hidden);
        EXPECT_EQ(render(renderer, screen), "\x1b[?25l");
    }
}

// A terminal that says its shape only later: from then on the shape is set,
// the one the cursor has now included.
TEST(Renderer, SetsTheShapeOnceItsDialectIsKnown) {
    Renderer renderer(OutputCharset::utf8(), CursorShapeDialect::Keep);
    Screen screen;
    screen.setCursor(3, 4);
    screen.setCursorShape(CursorShape::Underline);
    const std::string first = render(renderer, screen);
    EXPECT_EQ(first.find(" q"), std::string::npos) << first;
    EXPECT_TRUE(first.ends_with("\x1b[?25h")) << first;
    renderer.setShapeDialect(CursorShapeDialect::Decscusr);
    // Neither the cursor nor the cells have changed, so learning the dialect must by itself cause
    // the shape to be sent, and nothing else with it.
    EXPECT_EQ(render(renderer, screen), "\x1b[4 q");
    screen.setCursorShape(CursorShape::HalfBlock);
    EXPECT_EQ(render(renderer, screen), "\x1b[2 q");
}

TEST(Renderer, WritesAsciiStandInsForBoxCharacters) {
    Renderer renderer(OutputCharset::ascii());
    Terminal term(25, 80);
    Screen screen;
    putText(screen, 1, 1, "╔══╗┌──┐");
    putText(screen, 2, 1, "║░▒│█▄ é");
    putText(screen, 3, 1, "╚═╩╝└┴┼┘");
    term.feed(render(renderer, screen));
    EXPECT_EQ(term.rowText(1).substr(0, 8), "+==++--+");
    EXPECT_EQ(term.rowText(2).substr(0, 8), "|##|## e");
    EXPECT_EQ(term.rowText(3).substr(0, 8),
              "+=+++++"
              "+");
}

// Random edits, scrolls, clears and resizes: after every render the terminal
// shows the model.
TEST(Renderer, KeepsTheTerminalEqualToTheModelThroughRandomChanges) {
    // The fixed seed makes a run repeatable, so the step number in a failure's trace can be
    // reached again with the same build.
    std::mt19937 random(20240607);
    const char* pieces[] = {"═", "║", "A", "x", " ", "█", "é", "─"};
    Renderer renderer(OutputCharset::utf8());
    Terminal term(25, 80);
    Screen screen;
    int rows = 25, cols = 80;
    for (int step = 0; step < 400; ++step) {
        const int action = int(random() % 20);
        // Of the 20 values, 12 write text, 3 scroll, and 15, 16 and 17 clear, blank cells and
        // resize. With 18 and 19 just the cursor changes.
        if (action < 12) {
            const int r = 1 + int(random() % 25), c = 1 + int(random() % 80);
            const int length = 1 + int(random() % 30);
            for (int i = 0; i < length && c + i <= 80; ++i) putText(screen, r, c + i, pieces[random() % 8]);
        } else if (action < 15) {
            // Counting down to 0 inclusive gives one to four scrolls before the render.
            for (int n = int(random() % 4); n >= 0; --n) screen.scrollWindow();
        } else if (action == 15) {
            screen.clearWindow();
        } else if (action == 16) {
            // The row is drawn anew for each column, so the blanks are scattered over the screen
            // instead of forming one tail.
            for (int c = 1 + int(random() % 80); c <= 80; ++c) screen.setCell(1 + int(random() % 25), c, ' ');
        } else if (action == 17) {
            // Gives 10 to 29 rows and 30 to 99 columns, so windows both smaller and larger than
            // the 25x80 screen occur.
            rows = 10 + int(random() % 20);
            cols = 30 + int(random() % 70);
            term.resize(rows, cols);
            renderer.resize(rows, cols);
        }
        screen.setCursor(1 + int(random() % 25), 1 + int(random() % 81));
        screen.setCursorShape(CursorShape(random() % 3));
        term.feed(render(renderer, screen));
        SCOPED_TRACE("step " + std::to_string(step));
        expectShows(term, screen, rows, cols);
        if (::testing::Test::HasFailure()) return;
        // Column 81 is shown in column 80, so it counts as 80 here: a window 80 columns wide shows
        // that cursor, one of 79 must hide it.
        const bool inside = screen.cursorRow() <= rows && std::min(screen.cursorCol(), 80) <= cols;
        if (screen.cursorShape() != CursorShape::Hidden && inside) {
            ASSERT_TRUE(term.cursorVisible());
            ASSERT_EQ(term.cursorRow(), screen.cursorRow());
            ASSERT_EQ(term.cursorCol(), std::min(screen.cursorCol(), 80));
        } else {
            ASSERT_FALSE(term.cursorVisible());
        }
    }
}

}  // namespace
}  // namespace kestravo
