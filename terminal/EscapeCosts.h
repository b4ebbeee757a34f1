// The lengths in bytes of the control sequences the renderer writes, as it
// writes them (a parameter of 1 left out), for the searches that price them:
// the renderer's own and the byte bound's.
#pragma once

namespace kestravo::escape {

// The digits of a parameter from 1 to 999.
constexpr int digits(int n) { return n >= 100 ? 3 : n >= 10 ? 2 : 1; }

// ESC [, one parameter left out when it is 1, a final byte: a move forward
// (ESC [ n C), to a column (ESC [ c G), an erase of n cells (ESC [ n X), n
// rows inserted or deleted (ESC [ n L, ESC [ n M).
constexpr int csiCost(int n) { return n == 1 ? 3 : 3 + digits(n); }

// ESC [ r ; c H and its short forms ESC [ H, ESC [ r H, ESC [ ; c H.
constexpr int positionCost(int r, int c) {
    if (r == 1 && c == 1) return 3;
    if (c == 1) return 3 + digits(r);
    if (r == 1) return 4 + digits(c);
    return 4 + digits(r) + digits(c);
}

constexpr int kEraseLine = 3;   // ESC [ K: the rest of the row
constexpr int kEraseRow = 4;    // ESC [ 2 K
constexpr int kEraseBelow = 3;  // ESC [ J: the rest of the row and every row below
constexpr int kEraseAll = 4;    // ESC [ 2 J

// Two the byte bound also allows, though the renderer does not write them.
constexpr int kEraseLineStart = 4;  // ESC [ 1 K: the row up to the cursor
constexpr int kEraseAbove = 4;      // ESC [ 1 J: every row above and the row up to the cursor

}  // namespace kestravo::escape
