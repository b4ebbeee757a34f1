// The in-memory 25x80 screen model: the truth of what the user sees.
//
// Rows and columns count from 1. Each cell holds a code page 437 byte. Rows 1
// to 24 are the text window, the only rows that scroll; row 25 is the key
// label line. The cursor column runs to 81, "past the end of the row", which
// the next written character turns into a newline (the deferred wrap).
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace kestravo {

inline constexpr int kRows = 25;
inline constexpr int kCols = 80;
inline constexpr int kWindowRows = 24;

enum class CursorShape : std::uint8_t { Hidden, Underline, HalfBlock };

class Screen {
public:
    Screen();

    std::uint8_t cell(int row, int col) const { return cells_[row - 1][col - 1]; }
    void setCell(int row, int col, std::uint8_t c) { cells_[row - 1][col - 1] = c; }

    // The row's code page 437 bytes, all 80 of them.
    std::string rowBytes(int row) const;
    // The row as UTF-8, all 80 characters, blanks included.
    std::string rowText(int row) const;

    // Blanks rows 1 to 24.
    void clearWindow();
    // Blanks one row, 1 to 25.
    void clearRow(int row);
    // Rows 2 to 24 move up to rows 1 to 23 and row 24 becomes blank.
    void scrollWindow();

    int cursorRow() const { return cursorRow_; }
    int cursorCol() const { return cursorCol_; }
    void setCursor(int row, int col) {
        cursorRow_ = row;
        cursorCol_ = col;
    }
    CursorShape cursorShape() const { return cursorShape_; }
    void setCursorShape(CursorShape shape) { cursorShape_ = shape; }

    // Counters that only ever grow, so a terminal port can tell what happened
    // since it last looked: how often the window scrolled and was cleared.
    std::uint64_t scrollCount() const { return scrollCount_; }
    std::uint64_t clearCount() const { return clearCount_; }

private:
    std::array<std::array<std::uint8_t, kCols>, kRows> cells_;
    int cursorRow_ = 1;
    int cursorCol_ = 1;
    CursorShape cursorShape_ = CursorShape::Hidden;
    std::uint64_t scrollCount_ = 0;
    std::uint64_t clearCount_ = 0;
};

}  // namespace kestravo
