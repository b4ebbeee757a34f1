// One row's part of the renderer's search (terminal/RowPlanner.h): the row
// left to right from each column where the cursor may first stand on it,
// writing the model's glyphs, jumping over cells that are right already,
// erasing runs of cells that go blank (ESC [ n X) and the tail (ESC [ K,
// or ESC [ J with every row below). It gives the least cost of the row done
// with the cursor at each column, and the way back to its start.
#pragma once

#include <array>
#include <cstdint>

#include "console/Screen.h"
#include "terminal/EscapeOutput.h"
#include "terminal/FrontBuffer.h"

namespace kestravo::search {

inline constexpr int kInf = 1 << 28;                // a cost that cannot be reached
inline constexpr int kColumns = escape::kPast + 1;  // cursor columns 1 to kPast, by column

using GlyphBytes = std::array<std::uint8_t, 256>;  // the bytes written for each code page 437 byte

// What one row asks for: which cells must change, and the glyphs.
struct RowFacts {
    int width;
    bool any;  // some cell needs work
    std::uint8_t want[kCols + 2];
    bool need[kCols + 2];
    bool blank[kCols + 2];
    std::uint8_t glyph[kCols + 2];
    std::uint8_t firstNeed[kCols + 2];      // the first column >= x that needs work; width + 1: none
    std::uint8_t firstNonBlank[kCols + 2];  // the first column >= x not blank in the model
    int tailFrom;                           // the model is blank from this column to the row's end
    bool blankNeed;                         // some cell that needs work goes blank

    // Row r's first `width` cells, the front buffer's as they are or
    // (`erased`) blank, against the model's.
    void find(const FrontBuffer& front, const Screen& screen, int r, int width, bool erased,
              const GlyphBytes& glyphBytes);
};

// The kinds of state the search carries from row to row.
enum class Track : std::uint8_t {
    Carried,  // the cursor on the row just done, at a column
    Dropped,  // no cursor carried on: an absolute move places it next
    Unmoved,  // the cursor still where it stood before the render
};
// Where a state or a sweep's start came from: a state coming into the row,
// with its column when Carried. A sweep's start from Carried came by a line
// feed, from Unmoved with the cursor already on the row, from Dropped by an
// absolute move.
struct Origin {
    Track track;
    std::uint8_t col;
};

// The ways to stand on a row before its first cell.
struct Ways {
    int cost[kColumns];  // the cursor at column x: by a line feed, or already there
    int cursorCol;       // where the cursor already stands on the row; 0: nowhere
    int base;            // the cheapest state for an absolute move
};

// What may end a row.
struct EndRules {
    bool eraseLine;   // ESC [ K stays inside the corner (otherwise ESC [ n X does its work)
    bool eraseBelow;  // ESC [ J may end the row
};

// One row swept from its ways in.
struct RowSweep {
    // How a sweep reached a column, and how it ended the row there.
    enum class Step : std::uint8_t { Start, Write, Skip, EraseCells };
    enum class End : std::uint8_t { Here, EraseLine, EraseCells };

    int start[kCols + 1];     // the cost of standing on a column first
    Origin entry[kCols + 1];  // and where that came from
    // The least cost of the row done with the cursor at column x, and the
    // same with the tail erased together with every row below (ESC [ J).
    int end[kColumns];
    int endBelow[kColumns];
    // The way back from each column: the step into it and the column it
    // came from, and how the row ended there (erased: the cells an erase
    // covers).
    Step step[kColumns];
    std::uint8_t prev[kColumns];
    std::uint8_t erased[kColumns];
    End ending[kColumns];
    std::uint8_t endErased[kColumns];

    // The cost of standing first on each column up to `reach` of row r,
    // `extra` added, from the ways in and a move along the row.
    void startFrom(const Ways& ways, int r, int reach, int extra);
    // The row from those starts to each end.
    void run(const RowFacts& f, const EndRules& rules);
    // The column the way back from column x starts from.
    int startOf(int x) const {
        while (step[x] != Step::Start) x = prev[x];
        return x;
    }
};

}  // namespace kestravo::search
