// Helpers shared by the tests that drive the Console on the in-memory port:
// the cursor as a comparable value, rows without their trailing blanks,
// golden screen files, and the exit status a program end carries.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "console/Console.h"

namespace kestravo::testing {

struct Cursor {
    int row;
    int col;
    friend bool operator==(const Cursor&, const Cursor&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Cursor& c) {
        return out << "(" << c.row << "," << c.col << ")";
    }
};

inline Cursor cursorOf(const Screen& screen) { return {screen.cursorRow(), screen.cursorCol()}; }
inline Cursor cursorOf(const Console& console) { return cursorOf(console.screen()); }

inline std::string trimRight(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// The row's text with the trailing blanks cut off.
inline std::string trimmedRow(const Screen& screen, int row) { return trimRight(screen.rowText(row)); }
inline std::string trimmedRow(const Console& console, int row) { return trimmedRow(console.screen(), row); }

// Rows 1 to 24 hold "row 1" to "row 24", so scrolling shows.
inline void labelRows(Console& console) {
    console.clear();
    for (int row = 1; row <= kWindowRows; ++row) {
        console.locate(row, 1);
        console.print("row " + std::to_string(row), PrintEnd::Stay);
    }
}

// Runs `action`, which must end the program, and gives the exit status it
// carried (nullopt if it returned).
template <class Action>
std::optional<int> exitStatusOf(Action&& action) {
    try {
        action();
    } catch (const ProgramExit& exit) {
        return exit.status;
    }
    return std::nullopt;
}

// A golden screen file below tests/: the 25 rows of a finished screen, UTF-8,
// one per line, trailing blanks not counted.
inline std::vector<std::string> goldenRows(const std::string& pathBelowTests) {
    std::ifstream in(std::string(KESTRAVO_SOURCE_DIR) + "/tests/" + pathBelowTests);
    std::vector<std::string> rows;
    for (std::string line; std::getline(in, line);) rows.push_back(trimRight(line));
    return rows;
}

// Compares every row of the screen with the golden file's.
inline void expectGoldenScreen(const Screen& screen, const std::string& pathBelowTests) {
    const std::vector<std::string> golden = goldenRows(pathBelowTests);
    ASSERT_EQ(golden.size(), std::size_t(kRows)) << pathBelowTests << " is missing or short";
    for (int row = 1; row <= kRows; ++row) {
        EXPECT_EQ(trimmedRow(screen, row), golden[std::size_t(row - 1)]) << pathBelowTests << ", row " << row;
    }
}

}  // namespace kestravo::testing
