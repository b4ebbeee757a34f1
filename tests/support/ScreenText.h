// Text put into a screen model for the rendering tests and the byte bound's.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/Cp437.h"
#include "console/Screen.h"

namespace kestravo::testing {

// The UTF-8 text's code page 437 characters in row `row` from column `col`
// on (up to column 80).
inline void putText(Screen& screen, int row, int col, std::string_view utf8) {
    for (char c : cp437::fromUtf8(utf8)) screen.setCell(row, col++, std::uint8_t(c));
}

}  // namespace kestravo::testing
