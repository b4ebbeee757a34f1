// The exact byte bound on small transitions whose least byte counts are
// worked out by hand.
#include "bench/ExactBound.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <tuple>

#include "support/ScreenText.h"

namespace kestravo::bench {
namespace {

using kestravo::testing::putText;

// Builds a screen from texts placed by row and column, both counted from 1. The cursor is set
// last, so the position asked for holds whatever placing the texts does to it.
Screen with(int cursorRow, int cursorCol,
            std::initializer_list<std::tuple<int, int, std::string_view>> texts) {
    Screen screen;
    for (const auto& [row, col, text] : texts) putText(screen, row, col, text);
    screen.setCursor(cursorRow, cursorCol);
    return screen;
}

TEST(ExactBound, SingleTransitionsAgainstTheirHandCounts) {
    const Screen blank = with(1, 1, {});
    const Screen hello = with(2, 12, {{2, 1, "HELLO WORLD"}});
    const Screen as = with(1, 1, {{1, 1, "AAAAAAAAAAAAAAAAAAAA"}});
    // The row and col fields are where the terminal's cursor stands before the transition; the
    // target's cursor is part of the screen to. Every byte counts, ESC included: ESC[5;10H is 7
    // bytes, while four LF and ESC[9C come to 4 + 4 = 8. In the ten-cell case 4 A's, 5 bytes of
    // ESC[10X and one CR make 10.
    const struct {
        const char* what;
        Screen from;
        int row, col;
        Screen to;
        std::size_t bytes;
    } cases[] = {
        {"nothing changes", hello, 2, 12, hello, 0},
        {"one ASCII glyph where the cursor stands", blank, 1, 1, with(1, 2, {{1, 1, "A"}}), 1},
        {"a move alone: ESC[5;10H beats 4 LF and ESC[9C", blank, 1, 1, with(5, 10, {}), 7},
        {"two LF then a 3-byte glyph", blank, 1, 1, with(3, 2, {{3, 1, "═"}}), 5},
        {"past four blanks: ESC[4C or four blanks, then the glyph", blank, 10, 1, with(10, 6, {{10, 5, "x"}}),
         5},
        {"a tail erased: ESC[6G ESC[K", hello, 2, 12, with(2, 6, {{2, 1, "HELLO"}}), 7},
        {"ten cells erased in the middle: 4 A's, ESC[10X, CR", as, 1, 1,
         with(1, 1, {{1, 1, "AAAA"}, {1, 15, "AAAAAA"}}), 10},
        {"a character typed at the entry's cursor", with(10, 8, {{10, 1, "YIELD? "}}), 10, 8,
         with(10, 9, {{10, 1, "YIELD? 2"}}), 1},
        {"a whole row erased: the cursor on it, ESC[2K", hello, 2, 5, with(2, 5, {}), 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(transitionBound(TerminalCells::of(c.from), c.row, c.col, c.to), c.bytes);
    }
}

TEST(ExactBound, UnknownContentIsErasedUnlessItMayStay) {
    // Unknown cells may hold anything, so even a blank target costs an erase. From row 5, column 5
    // the cursor must first go home, which adds 3 bytes to the 3 of ESC[J.
    TerminalCells garbage = TerminalCells::unknown();
    const Screen empty = with(1, 1, {});
    EXPECT_EQ(transitionBound(garbage, 1, 1, empty), 3u) << "ESC[J where the cursor stands";
    EXPECT_EQ(transitionBound(garbage, 5, 5, empty), 6u) << "ESC[H ESC[J, or ESC[2J ESC[H";
    // With leave to keep old content, cells the target has blank cost nothing, and only moving and
    // writing are left: 2 + 2 + 1 = 5 for the X.
    garbage.unknownMayStay.fill(true);
    EXPECT_EQ(transitionBound(garbage, 1, 1, empty), 0u);
    EXPECT_EQ(transitionBound(garbage, 1, 1, with(3, 4, {{3, 3, "X"}})), 5u) << "LF LF, two blanks, X";
}

// The changed cell is in column 9 and the cursor in column 10, so one BS reaches it and writing x
// brings the cursor back. Without BS the cheapest way is the 4-byte ESC[9G.
TEST(ExactBound, WithoutBackspaceALeftMoveCostsMore) {
    const Screen from = with(1, 10, {{1, 1, "ABCDEFGHI"}});
    const Screen to = with(1, 10, {{1, 1, "ABCDEFGHx"}});
    EXPECT_EQ(transitionBound(TerminalCells::of(from), 1, 10, to), 2u) << "BS x";
    EXPECT_EQ(transitionBound(TerminalCells::of(from), 1, 10, to, {.backspace = false}), 5u) << "ESC[9G x";
}

TEST(ExactBound, AChainStartsFromUnknownContentAndGoesOnWhereTheCursorWasLeft) {
    Screen first = with(1, 3, {{1, 1, "AB"}});
    first.clearWindow();  // a clear came before it: the old content must go
    putText(first, 1, 1, "AB");
    Screen second = first;
    putText(second, 1, 3, "C");
    second.setCursor(1, 4);
    // The pair is the cursor's start for the first step only. The second step begins at row 1,
    // column 3, where the first left it, so C costs a single byte.
    const ChainBound bound = chainBound({first, second}, {1, 1});
    ASSERT_EQ(bound.steps.size(), 2u);
    EXPECT_EQ(bound.steps[0], 5u) << "ESC[J then AB (row 25 may keep its old content)";
    EXPECT_EQ(bound.steps[1], 1u);
    EXPECT_EQ(bound.total, 6u);
}

TEST(ExactBound, AScrollIsPricedAtItsOwnBytes) {
    Screen from, to;
    // Every row different from every other: without a scroll, each is written anew.
    for (int r = 1; r <= kWindowRows; ++r) putText(from, r, 1, std::string(20, char('A' + r)));
    // Row r gets the letters that row r + 1 had, and row 24 stays blank, which is exactly the old
    // screen moved up by one row.
    for (int r = 1; r < kWindowRows; ++r) putText(to, r, 1, std::string(20, char('A' + r + 1)));
    from.setCursor(24, 1);
    to.setCursor(24, 1);
    const TerminalCells cells = TerminalCells::of(from);
    EXPECT_EQ(transitionBound(cells, 24, 1, to, {.scroll = true}), 3u) << "ESC[M";
    // Without the scroll, rows 1 to 23 each need 20 new letters of one byte, so 460 bytes go on
    // text alone before any move or erase.
    EXPECT_GT(transitionBound(cells, 24, 1, to), 23u * 20u) << "every row rewritten";
}

}  // namespace
}  // namespace kestravo::bench
