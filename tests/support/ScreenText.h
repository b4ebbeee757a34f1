// Text put into and read out of a screen model, and the row texts the tests
// build to compare with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/Cp437.h"
#include "console/Screen.h"

namespace kestravo::testing {

// The UTF-8 text's code page 437 characters in row `row` from column `col`
// on (up to column 80).
inline void putText(Screen& screen, int row, int col, std::string_view utf8) {
    for (char c : cp437::fromUtf8(utf8)) screen.setCell(row, col++, std::uint8_t(c));
}

// Columns `from` to `to` of a row, as UTF-8.
inline std::string cols(const Screen& screen, int row, int from, int to) {
    return cp437::toUtf8(screen.rowBytes(row).substr(std::size_t(from - 1), std::size_t(to - from + 1)));
}

// `piece` `count` times over.
inline std::string repeated(std::string_view piece, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += piece;
    return text;
}

// A whole row as Screen::rowText gives it: the UTF-8 text, then blanks up to
// column 80 (a box glyph counts as one column).
inline std::string padded(std::string_view utf8) {
    std::size_t columns = 0;
    for (const unsigned char c : utf8) columns += (c & 0xC0) != 0x80;
    std::string row(utf8);
    if (columns < std::size_t(kCols)) row.append(std::size_t(kCols) - columns, ' ');
    return row;
}

inline const std::string kBlankRow(std::size_t(kCols), ' ');

}  // namespace kestravo::testing
