// The escape sequences' writers against their prices and what a terminal
// makes of them: the searches choose by the prices, so a price that is not
// the length written makes them choose wrong (and the byte bound lie), and a
// move that does not land where it says puts every later cell out of place.
#include "terminal/EscapeOutput.h"

#include <gtest/gtest.h>

#include <string>

#include "support/TestTerminal.h"

namespace kestravo {
namespace {

using testing::Terminal;

TEST(EscapeOutput, EverySequenceWithParametersIsAsLongAsItsPrice) {
    for (int n = 1; n <= 999; ++n) {
        for (char final : {'C', 'G', 'X'}) {
            std::string out;
            escape::appendCsi(out, n, final);
            EXPECT_EQ(int(out.size()), escape::csiCost(n)) << out.substr(1);
        }
    }
    for (int r = 1; r <= kRows; ++r) {
        for (int c = 1; c <= kCols; ++c) {
            std::string out;
            escape::appendPosition(out, r, c);
            EXPECT_EQ(int(out.size()), escape::positionCost(r, c)) << out.substr(1);
            Terminal term(kRows, kCols);
            term.feed(out);
            EXPECT_EQ(term.cursorRow(), r);
            EXPECT_EQ(term.cursorCol(), c);
            EXPECT_TRUE(term.faults().empty()) << out.substr(1);
        }
    }
}

// From every column, the one past the last write included, to every column:
// the cursor ends there, on its row, in the bytes the move is priced at.
TEST(EscapeOutput, EveryMoveAlongARowLandsOnItsColumnForItsPrice) {
    constexpr int kRow = 7;
    Terminal term(kRows, kCols);
    for (int x = 1; x <= escape::kPast; ++x) {
        for (int y = 1; y <= kCols; ++y) {
            SCOPED_TRACE("from column " + std::to_string(x) + " to " + std::to_string(y));
            std::string there;
            escape::appendPosition(there, kRow, std::min(x, kCols));
            if (x == escape::kPast) there += 'x';  // a write in the last column
            term.feed(there);
            std::string move;
            escape::appendMove(move, x, y);
            term.feed(move);
            EXPECT_EQ(int(move.size()), escape::moveCost(x, y));
            EXPECT_EQ(term.cursorRow(), kRow);
            EXPECT_EQ(term.cursorCol(), y);
            if (::testing::Test::HasFailure()) return;
        }
    }
    EXPECT_TRUE(term.faults().empty());
}

}  // namespace
}  // namespace kestravo
