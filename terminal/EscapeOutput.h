// The control sequences the renderer writes, each writer beside the length
// in bytes it writes, for the searches that price them: the renderer's own
// and the byte bound's (bench/ExactBound.h). A parameter of 1 is left out.
#pragma once

#include <string>
#include <string_view>

#include "console/Screen.h"

namespace kestravo::escape {

// The cursor's column after a write in the last column: on the row, in a
// column not to be trusted.
inline constexpr int kPast = kCols + 1;

// --- sequences with parameters -------------------------------------------------

// The digits of a parameter from 1 to 999.
constexpr int digits(int n) { return n >= 100 ? 3 : n >= 10 ? 2 : 1; }
void appendNumber(std::string& out, int n);

// ESC [, one parameter left out when it is 1, a final byte: a move forward
// (ESC [ n C), to a column (ESC [ c G), an erase of n cells (ESC [ n X), n
// rows inserted or deleted (ESC [ n L, ESC [ n M).
constexpr int csiCost(int n) { return n == 1 ? 3 : 3 + digits(n); }
void appendCsi(std::string& out, int n, char final);

// ESC [ r ; c H and its short forms ESC [ H, ESC [ r H, ESC [ ; c H.
constexpr int positionCost(int r, int c) {
    if (r == 1 && c == 1) return 3;
    if (c == 1) return 3 + digits(r);
    if (r == 1) return 4 + digits(c);
    return 4 + digits(r) + digits(c);
}
void appendPosition(std::string& out, int r, int c);

// ESC [ 1 ; b r: rows 1 to b as the scroll region (the cursor goes to the top
// left).
void appendScrollRegion(std::string& out, int bottom);

// --- moves along a row -----------------------------------------------------------

// The shortest way from column x (1 to kPast) to column y (1 to 80) of the
// cursor's row: CR, BS, ESC [ n C, ESC [ c G, or CR and ESC [ n C.
int moveCost(int x, int y);
void appendMove(std::string& out, int x, int y);

// --- sequences without parameters ------------------------------------------------

// Its bytes, written as they stand, and its price: their count.
struct Fixed {
    std::string_view bytes;
    constexpr int cost() const { return int(bytes.size()); }
};

inline constexpr Fixed kEraseLine{"\x1b[K"};   // the rest of the row
inline constexpr Fixed kEraseRow{"\x1b[2K"};   // the whole row
inline constexpr Fixed kEraseBelow{"\x1b[J"};  // the rest of the row and every row below
inline constexpr Fixed kEraseAll{"\x1b[2J"};   // every row
inline constexpr Fixed kWholeRegion{
    "\x1b[r"};  // the whole window as the scroll region (cursor to the top left)
inline constexpr Fixed kShowCursor{"\x1b[?25h"};
inline constexpr Fixed kHideCursor{"\x1b[?25l"};

// Two the byte bound also allows, though the renderer does not write them.
inline constexpr Fixed kEraseLineStart{"\x1b[1K"};  // the row up to the cursor
inline constexpr Fixed kEraseAbove{"\x1b[1J"};      // every row above and the row up to the cursor

}  // namespace kestravo::escape
