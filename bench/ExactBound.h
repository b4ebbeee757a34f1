// The least bytes any renderer needs to take a terminal through a chain of
// screens, one transition after the other, each starting where the last one
// left the cursor and ending with the cursor at the screen's cursor.
//
// The renderer it bounds is restricted to these operations, autowrap off, on
// an 80x25 window:
//   CUP  ESC [ r ; c H and its short forms ESC [ H, ESC [ r H, ESC [ ; c H
//   CHA  ESC [ c G        CUF  ESC [ n C, ESC [ C        CR, LF, BS
//   EL   ESC [ K, ESC [ 1 K, ESC [ 2 K
//   ED   ESC [ J, ESC [ 1 J, ESC [ 2 J
//   ECH  ESC [ n X, ESC [ X
//   a glyph: its UTF-8 bytes, written at the cursor, which moves one column
//            right (after column 80 it stays on column 80)
// and, with `scroll`, one scroll of the terminal's rows per transition: a
// scroll region and line feeds, IL (ESC [ n L) or DL (ESC [ n M).
//
// Each transition is a shortest path: a dynamic programme over the cells of
// each row (cursor column, and how far an erase already reaches ahead of
// it), chained over the rows (line feed, carriage return, absolute moves).
// The rows are visited top to bottom, but the pieces of a path that begin
// with an absolute move may come in any order at no cost, so the pass may
// take up the cursor's old place at its row and end at the new place at its
// row. Writes are of the screen's own glyphs only. A path that visits one row
// twice (two cursors going down side by side) is not among those searched.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "console/Screen.h"
#include "terminal/FrontBuffer.h"

namespace kestravo::bench {

// What the terminal holds: code page 437 bytes, or kUnknownCell (a cell
// whose content the renderer does not know, as in its front buffer).
struct TerminalCells {
    std::array<std::array<std::uint16_t, kCols>, kRows> cells;
    // Rows whose unknown cells may stay as they are where the screen is
    // blank: what the terminal showed before the program cleared anything.
    std::array<bool, kRows> unknownMayStay;

    // Everything unknown, nothing of it allowed to stay.
    static TerminalCells unknown();
    static TerminalCells of(const Screen& screen);
};

struct BoundOptions {
    bool backspace = true;  // BS as a one-byte move left
    bool scroll = false;    // one scroll, IL or DL per transition
};

// The least bytes that make a terminal holding `from`, its cursor at
// (row, col), show `to` with the cursor at to's cursor (column 81 counts as
// 80).
std::size_t transitionBound(const TerminalCells& from, int row, int col, const Screen& to,
                            const BoundOptions& options = {});

struct ChainBound {
    std::size_t total = 0;
    std::vector<std::size_t> steps;  // one per screen
};

// The bound of the whole chain, from a terminal of unknown content with its
// cursor at `start`. Until a screen has been cleared (its clearCount is 0),
// its blank cells may keep what the terminal showed; row 25 always may.
ChainBound chainBound(const std::vector<Screen>& chain, std::pair<int, int> start,
                      const BoundOptions& options = {});

}  // namespace kestravo::bench
