// The discussion pages: frame and indentation of every text line, the
// casualty table's columns, the prompts, and the four key waits.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/Console.h"
#include "console/Cp437.h"
#include "support/FakePort.h"
#include "support/ScreenText.h"
#include "screens/DiscussionScreens.h"

namespace kestravo {
namespace {

std::vector<Screen> showPages() {
    FakePort port;
    port.type("abcd");
    Console console(port);
    showDiscussionScreens(console);
    EXPECT_EQ(port.keysLeft(), 0u);
    return port.waitScreens();
}

using testing::cols;
using testing::repeated;

std::size_t leadingBlanks(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? text.size() : first;
}

struct Layout {
    int topRow;                        // the top border; the bottom border is on row 23
    std::vector<int> paragraphStarts;  // rows whose text begins a paragraph (pages 3 and 4)
};

const Layout kLayouts[] = {
    {3, {}},
    {2, {}},
    {2, {3, 8, 12}},
    {2, {3, 14}},
};

int bottomRow(int page) { return page == 2 ? 10 : 23; }

// Every line between the borders is "║", a 77-column field, "║", with the
// page's indentation: none on pages 1 and 2; on pages 3 and 4 three blanks
// to start a paragraph and one otherwise.
TEST(DiscussionScreens, FramedLinesKeepFrameAndIndentation) {
    const std::vector<Screen> shots = showPages();
    ASSERT_EQ(shots.size(), 4u);
    for (int page = 1; page <= 4; ++page) {
        const Screen& s = shots[std::size_t(page - 1)];
        const Layout& layout = kLayouts[page - 1];
        SCOPED_TRACE("page " + std::to_string(page));
        EXPECT_EQ(cols(s, layout.topRow, 1, 80), "╔" + repeated("═", 77) + "╗ ");
        EXPECT_EQ(cols(s, bottomRow(page), 1, 1), "╚");
        EXPECT_EQ(cols(s, bottomRow(page), 79, 80), "╝ ");
        for (int row = layout.topRow + 1; row < bottomRow(page); ++row) {
            EXPECT_EQ(cols(s, row, 1, 1), "║") << "row " << row;
            EXPECT_EQ(cols(s, row, 79, 80), "║ ") << "row " << row;
            const std::string field = cols(s, row, 2, 78);
            if (field == std::string(77, ' ')) {
                EXPECT_TRUE(page == 1 && row == 7) << "empty framed line on row " << row;
                continue;
            }
            std::size_t indent = 0;
            if (page >= 3) {
                const bool starts = std::find(layout.paragraphStarts.begin(), layout.paragraphStarts.end(),
                                              row) != layout.paragraphStarts.end();
                indent = starts ? 3 : 1;
            }
            EXPECT_EQ(leadingBlanks(field), indent) << "row " << row << ": " << field;
        }
    }
}

TEST(DiscussionScreens, PagesUseTheirRowsAndNeverScroll) {
    FakePort port;
    port.type("abcd");
    Console console(port);
    const std::uint64_t scrollsBefore = console.screen().scrollCount();
    showDiscussionScreens(console);
    EXPECT_EQ(console.screen().scrollCount(), scrollsBefore);
    ASSERT_EQ(port.waitScreens().size(), 4u);
    const std::string blank(80, ' ');
    for (int page = 1; page <= 4; ++page) {
        const Screen& s = port.waitScreens()[std::size_t(page - 1)];
        SCOPED_TRACE("page " + std::to_string(page));
        for (int row = 1; row < kLayouts[page - 1].topRow; ++row)
            EXPECT_EQ(s.rowText(row), blank) << "row " << row;
        EXPECT_EQ(s.rowText(25), blank);
        if (page == 2) {
            EXPECT_EQ(s.rowText(24), std::string(23, ' ') + "HIT ANY KEY TO CONTINUE" + std::string(34, ' '));
            EXPECT_EQ(s.cursorCol(), 47);
        } else {
            EXPECT_EQ(s.rowText(24),
                      std::string(10, ' ') + "HIT ANY KEY TO  CONTINUE" + std::string(46, ' '));
            EXPECT_EQ(s.cursorCol(), 42);
        }
        EXPECT_EQ(s.cursorRow(), 24);
    }
}

// The place names sit over the POPULATION columns and the table's column
// lines run down columns 16 and 50 from the titles to the bottom rule.
TEST(DiscussionScreens, CasualtyTableColumnsLineUp) {
    const Screen page2 = showPages().at(1);
    EXPECT_EQ(cols(page2, 12, 1, 26), std::string(15, ' ') + "│ HIROSHIMA");
    EXPECT_EQ(cols(page2, 12, 27, 59), std::string(23, ' ') + "│ NAGASAKI");
    EXPECT_EQ(cols(page2, 13, 18, 27), "POPULATION");
    EXPECT_EQ(cols(page2, 13, 52, 61), "POPULATION");
    const char* expectedLines[] = {"│", "│", "┼", "│", "│", "│", "┼", "│", "┴"};
    for (int row = 12; row <= 20; ++row) {
        EXPECT_EQ(cols(page2, row, 16, 16), expectedLines[row - 12]) << "row " << row;
        EXPECT_EQ(cols(page2, row, 50, 50), expectedLines[row - 12]) << "row " << row;
    }
    for (int row = 13; row <= 20; ++row) EXPECT_NE(cols(page2, row, 80, 80), " ") << "row " << row;
}

// One key per page, and a key typed early is taken by the next wait.
TEST(DiscussionScreens, FourKeysLeadThroughTheFourPages) {
    {
        FakePort port;
        port.type("abc");
        Console console(port);
        EXPECT_THROW(showDiscussionScreens(console), FakeKeysExhausted);
    }
    {
        FakePort port;
        port.type("abcde");
        Console console(port);
        showDiscussionScreens(console);
        EXPECT_EQ(port.keysLeft(), 1u);
    }
}

}  // namespace
}  // namespace kestravo
