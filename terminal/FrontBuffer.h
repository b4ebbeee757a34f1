// What the renderer knows of the terminal: the cells it holds in the
// top-left 80x25 corner of the window, where its cursor stands, and which
// scroll region it has.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "console/Screen.h"

namespace kestravo {

// A cell whose content is not known: a value above any code page 437 byte.
inline constexpr std::uint16_t kUnknownCell = 0x100;

// The byte a model cell shows: NUL shows as a blank.
constexpr std::uint8_t shownAs(std::uint8_t c) { return c == 0 ? std::uint8_t(' ') : c; }

// Whether a terminal cell holding `have` must be written or erased to show
// `want`: a known cell that shows something else, or an unknown one, unless
// the row's unknown cells may stay where the model is blank.
constexpr bool needsWork(std::uint16_t have, std::uint8_t want, bool mayStay) {
    return have == kUnknownCell ? !(mayStay && want == ' ') : have != want;
}

// The cells of the corner, rows and columns from 1.
struct FrontBuffer {
    using Row = std::array<std::uint16_t, kCols>;  // a code page 437 byte or kUnknownCell
    std::array<Row, kRows> rows;
    // Rows whose unknown cells may stay where the model is blank: what the
    // terminal showed before the program's first clear.
    std::array<bool, kRows> unknownMayStay;

    Row& row(int r) { return rows[std::size_t(r - 1)]; }
    const Row& row(int r) const { return rows[std::size_t(r - 1)]; }
    bool mayStay(int r) const { return unknownMayStay[std::size_t(r - 1)]; }

    // Every cell unknown; whether unknown cells may stay where the model is
    // blank.
    void forget(bool mayStay) {
        for (Row& cells : rows) cells.fill(kUnknownCell);
        unknownMayStay.fill(mayStay);
    }
    // Every cell blank, as after ESC [ 2 J.
    void blank() {
        for (Row& cells : rows) cells.fill(' ');
        unknownMayStay.fill(false);
    }

    // Rows 1 to `bottom` scrolled up by `count` (at most `bottom`): the rows
    // that come in at the bottom are blank.
    void scrollUp(int bottom, int count) {
        for (int r = 1; r + count <= bottom; ++r) {
            row(r) = row(r + count);
            unknownMayStay[std::size_t(r - 1)] = mayStay(r + count);
        }
        for (int r = bottom - count + 1; r <= bottom; ++r) {
            row(r).fill(' ');
            unknownMayStay[std::size_t(r - 1)] = false;
        }
    }

    // The quick pass over row r before an exact one: does any of its first
    // `width` cells (blanks, with `erased`) differ from the model's at all?
    // An unknown cell always does.
    bool differs(const Screen& screen, int r, int width, bool erased) const {
        const Row& cells = row(r);
        unsigned differ = 0;
        for (int c = 1; c <= width; ++c)
            differ |=
                (erased ? unsigned(' ') : unsigned(cells[std::size_t(c - 1)])) ^ shownAs(screen.cell(r, c));
        return differ != 0;
    }
};

// The front buffer, the cursor and the scroll region.
struct TerminalState {
    FrontBuffer front;
    int cursorRow = 0;  // where the terminal's cursor stands; 0: unknown
    int cursorCol = 0;  // escape::kPast: on the row, in a column not to be trusted
    // Rows at the bottom of a scroll region the renderer has set: a line feed
    // there would scroll. Bit r for row r.
    std::uint32_t scrollBottoms = 0;
    bool regionUnknown = true;  // the terminal's scroll region is unknown
};

}  // namespace kestravo
