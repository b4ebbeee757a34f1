/*
 * Fills, shifts and reads rows of the cell grid, whose array indexes are one less than the row
 * numbers. Clearing or scrolling the window leaves row 25 and the cursor alone and raises a
 * counter.
 */
#include "console/Screen.h"

#include "console/Cp437.h"

namespace kestravo {

Screen::Screen() {
    for (auto& row : cells_) row.fill(' ');
}

std::string Screen::rowBytes(int row) const { return std::string(rowCells(row)); }

std::string Screen::rowText(int row) const { return cp437::toUtf8(rowCells(row)); }

void Screen::clearWindow() {
    for (int r = 0; r < kWindowRows; ++r) cells_[r].fill(' ');
    ++clearCount_;
}

void Screen::clearRow(int row) { cells_[row - 1].fill(' '); }

void Screen::scrollWindow() {
    for (int r = 0; r + 1 < kWindowRows; ++r) cells_[r] = cells_[r + 1];
    cells_[kWindowRows - 1].fill(' ');
    ++scrollCount_;
}

}  // namespace kestravo
