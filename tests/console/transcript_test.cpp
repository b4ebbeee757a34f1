// Transcript pages: the screen's 25 rows as UTF-8 without what shows blank
// at their ends, then a form feed line.
#include <gtest/gtest.h>

#include <string>

#include "console/Screen.h"
#include "console/Transcript.h"

namespace kestravo {
namespace {

void put(Screen& screen, int row, int col, std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) screen.setCell(row, col + int(i), std::uint8_t(bytes[i]));
}

TEST(Transcript, RowsLoseOnlyTheBlanksAtTheirEnds) {
    struct Case {
        const char* what;
        int col;
        std::string bytes;
        std::string row;  // the row as the page gives it
    };
    const Case cases[] = {
        {"blanks inside stay", 3, "A  B", "  A  B"},
        // A cell holding 0x00 shows a blank too.
        {"0x00 at the end is a blank", 1, std::string("X\0\0", 3), "X"},
        {"0x00 inside shows as a blank", 1, std::string("X\0Y", 3), "X Y"},
        // 0xFF shows a no-break space, which is not a blank.
        {"0xFF at the end stays", 1, "X\xFF", "X\u00A0"},
        {"glyphs in the last column", 78, "\xC9\xCD\xBB", std::string(77, ' ') + "╔═╗"},
        {"a full row of plain text", 1, std::string(80, 'w'), std::string(80, 'w')},
    };
    for (const Case& c : cases) {
        Screen screen;
        put(screen, 2, c.col, c.bytes);
        std::string expected = "\n" + c.row + "\n" + std::string(23, '\n') + "\f\n";
        EXPECT_EQ(transcriptPage(screen), expected) << c.what;
    }
}

}  // namespace
}  // namespace kestravo
