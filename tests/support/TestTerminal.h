// A small terminal emulator for the renderer's bytes: it understands exactly
// the sequences the renderer may write, with autowrap off, and those the
// terminal port writes around them (its settings on and off, its requests at
// start), and records as a fault anything else and any write or move outside
// the window.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "console/Cp437.h"
#include "console/Screen.h"

namespace kestravo::testing {

// Rows and columns count from 1, as in the escape sequences, so each access to cells_ subtracts 1.
// A fault is only recorded and feeding goes on, so a test has to look at faults() itself or
// through expectShows.
class Terminal {
public:
    // A fill other than a blank lets a test tell cells that were written or cleared from cells
    // left alone. bottom_ has no initializer of its own and gets its value here.
    Terminal(int rows, int cols, char32_t fill = U' ') : rows_(rows), cols_(cols) {
        cells_.assign(std::size_t(rows), std::u32string(std::size_t(cols), fill));
        bottom_ = rows;
    }

    // Keeps the cells of the upper left corner and blanks the new ones. The scroll region goes
    // back to the whole window, since the old margins might lie outside the new one.
    void resize(int rows, int cols) {
        cells_.resize(std::size_t(rows), std::u32string(std::size_t(cols), U' '));
        for (auto& row : cells_) row.resize(std::size_t(cols), U' ');
        rows_ = rows;
        cols_ = cols;
        top_ = 1;
        bottom_ = rows;
        row_ = std::min(row_, rows);
        col_ = std::min(col_, cols);
    }

    // Nothing is carried over from one call to the next, so an escape sequence has to arrive
    // whole: ESC at the end of one call and "[H" in the next gives a "lone ESC" fault and then two
    // written characters.
    void feed(std::string_view bytes) {
        while (!bytes.empty()) {
            const auto b = std::uint8_t(bytes[0]);
            if (b == 0x1b) {
                bytes.remove_prefix(escape(bytes));
            } else if (b < 0x20 || b == 0x7f) {
                control(b);
                bytes.remove_prefix(1);
            } else {
                const auto step = cp437::decodeUtf8(bytes);
                if (step.length == 0 || step.codePoint == U'\uFFFD') fault("malformed UTF-8");
                put(step.codePoint);
                // At least one byte goes even when the decoder reports length 0; otherwise the
                // loop would never end on malformed input.
                bytes.remove_prefix(std::max<std::size_t>(step.length, 1));
            }
        }
    }

    std::string rowText(int row) const {
        std::string out;
        for (char32_t c : cells_[std::size_t(row - 1)]) cp437::appendUtf8(out, c);
        return out;
    }
    void setCell(int row, int col, char32_t c) { cells_[std::size_t(row - 1)][std::size_t(col - 1)] = c; }
    char32_t cell(int row, int col) const { return cells_[std::size_t(row - 1)][std::size_t(col - 1)]; }
    int cursorRow() const { return row_; }
    int cursorCol() const { return col_; }
    bool cursorVisible() const { return cursorVisible_; }
    // The settings and requests a whole program writes around the renderer's bytes.
    bool keypadApplication() const { return keypadApplication_; }
    bool autowrap() const { return autowrap_; }
    std::optional<int> cursorShape() const { return cursorShape_; }         // the last ESC [ n SP q
    const std::vector<std::string>& requests() const { return requests_; }  // "position", "cursor shape"
    const std::vector<std::string>& faults() const { return faults_; }

private:
    void fault(const std::string& what) { faults_.push_back(what); }

    // A write in the last column leaves col_ at cols_ + 1. At 80 columns a write in column 80
    // gives 81, and the next write is a fault that changes no cell. A real terminal with autowrap
    // off would overwrite column 80 unnoticed.
    void put(char32_t c) {
        if (row_ > rows_ || col_ > cols_) {
            fault("write outside the window at " + std::to_string(row_) + "," + std::to_string(col_));
            return;
        }
        cells_[std::size_t(row_ - 1)][std::size_t(col_ - 1)] = c;
        ++col_;  // past the last column: the next write would be outside
    }

    void control(std::uint8_t b) {
        switch (b) {
        case '\r':
            col_ = 1;
            break;
        case '\b':
            // The position past the last column counts as the last one here: at 80 columns, 81
            // becomes 80 and the step back gives 79. Column 1 stays 1.
            col_ = std::max(1, std::min(col_, cols_) - 1);
            break;
        case '\n':
            // On the bottom margin the region scrolls and the cursor's row stays. With a region of
            // 3 to 10, row 3 is erased, which pulls the rows below up by one; the blank row
            // inserted as row 10 pushes rows 11 and on back to their places.
            if (row_ == bottom_) {
                cells_.erase(cells_.begin() + (top_ - 1));
                cells_.insert(cells_.begin() + (bottom_ - 1), std::u32string(std::size_t(cols_), U' '));
            } else if (row_ < rows_) {
                ++row_;
            }
            break;
        default:
            fault("control byte " + std::to_string(b));
        }
    }

    // Returns the length of the sequence at the front.
    std::size_t escape(std::string_view in) {
        // ESC as the last byte; returning its size of 1 lets feed come to an end.
        if (in.size() < 2) {
            fault("lone ESC");
            return in.size();
        }
        switch (in[1]) {
        case '[':
            break;
        case '=':
        case '>':
            keypadApplication_ = in[1] == '=';
            return 2;
        case '7':
            saved_ = {row_, col_};
            return 2;
        case '8':
            // Goes back to the last saved position, or to 1,1 when nothing was saved.
            std::tie(row_, col_) = saved_;
            return 2;
        case 'P':
            return deviceControl(in);
        default:
            fault("unknown ESC sequence");
            return 2;
        }
        std::size_t i = 2;
        bool privateMode = false;
        if (i < in.size() && in[i] == '?') {
            privateMode = true;
            ++i;
        }
        // There is always one parameter, so csi can read p[0] unchecked. An empty number is 0:
        // "12;5" gives {12, 5} and ";5" gives {0, 5}. `any` tells whether a digit was there at
        // all.
        std::vector<int> params{0};
        bool any = false;
        for (; i < in.size() && ((in[i] >= '0' && in[i] <= '9') || in[i] == ';'); ++i) {
            if (in[i] == ';') {
                params.push_back(0);
            } else {
                params.back() = params.back() * 10 + (in[i] - '0');
                any = true;
            }
        }
        bool space = false;
        if (i < in.size() && in[i] == ' ') {
            space = true;
            ++i;
        }
        if (i >= in.size()) {
            fault("unfinished CSI");
            return in.size();
        }
        csi(in[i], params, any, privateMode, space);
        return i + 1;
    }

    // The one device control string a program may send: the cursor shape request.
    std::size_t deviceControl(std::string_view in) {
        const std::size_t end = in.find("\x1b\\");
        if (end == std::string_view::npos) {
            fault("unfinished device control string");
            return in.size();
        }
        if (in.substr(0, end + 2) == "\x1bP$q q\x1b\\")
            requests_.push_back("cursor shape");
        else
            fault("unknown device control string");
        return end + 2;
    }

    void csi(char final, const std::vector<int>& p, bool any, bool privateMode, bool space) {
        // A parameter that is missing or 0 takes the default, so ESC [ H means 1,1 and ESC [ ; 5 H
        // means row 1, column 5.
        const auto param = [&](std::size_t k, int dflt) { return k < p.size() && p[k] != 0 ? p[k] : dflt; };
        // Only modes 25 (cursor visible) and 7 (autowrap) are known, with h for on and l for off.
        // The autowrap flag is only recorded; put() does not consult it.
        if (privateMode) {
            if ((final == 'l' || final == 'h') && (p[0] == 25 || p[0] == 7))
                (p[0] == 25 ? cursorVisible_ : autowrap_) = final == 'h';
            else
                fault("unknown private sequence");
            return;
        }
        if (space) {
            // ESC [ n SP q sets the cursor's shape, which the cells do not show.
            if (final != 'q' || p.size() != 1 || p[0] > 6) fault("unknown sequence with intermediate");
            cursorShape_ = p[0];
            return;
        }
        if (final == 'n') {
            if (p[0] != 6) fault("unknown device status request");
            requests_.push_back("position");
            return;
        }
        switch (final) {
        case 'H': {
            const int r = param(0, 1), c = param(1, 1);
            if (r > rows_ || c > cols_) fault("cursor moved outside the window");
            // Clamped after the fault is recorded, so that later writes and erases still index
            // existing cells.
            row_ = std::min(r, rows_);
            col_ = std::min(c, cols_);
            break;
        }
        case 'C':
            // From past the last column the move starts at the last one. A move too far to the
            // right stops there without a fault, unlike H and G.
            col_ = std::min(std::min(col_, cols_) + param(0, 1), cols_);
            break;
        case 'G':
            if (param(0, 1) > cols_) fault("cursor moved outside the window");
            col_ = std::min(param(0, 1), cols_);
            break;
        case 'K':
            if (any && p[0] != 0 && p[0] != 2) fault("EL with an unexpected parameter");
            // With parameter 2 the whole row goes, otherwise the cells from the cursor on. After a
            // write in the last column col_ is past the row, so the plain form erases nothing.
            for (int c = (p[0] == 2 ? 1 : col_); c <= cols_; ++c)
                cells_[std::size_t(row_ - 1)][std::size_t(c - 1)] = U' ';
            break;
        case 'J':
            if (any && p[0] != 0 && p[0] != 2) fault("ED with an unexpected parameter");
            for (int r = (p[0] == 2 ? 1 : row_); r <= rows_; ++r) {
                // Only the cursor's own row is cleared in part; the rows below it go from column
                // 1.
                const int from = (p[0] != 2 && r == row_) ? col_ : 1;
                for (int c = from; c <= cols_; ++c) cells_[std::size_t(r - 1)][std::size_t(c - 1)] = U' ';
            }
            break;
        case 'X':
            // Blanks n cells from the cursor on, cut off at the right edge, and leaves the cursor
            // where it is.
            for (int c = col_; c < col_ + param(0, 1) && c <= cols_; ++c) {
                cells_[std::size_t(row_ - 1)][std::size_t(c - 1)] = U' ';
            }
            break;
        case 'r': {
            // Without parameters the region is the whole window. It needs at least two rows, so a
            // top equal to the bottom is a fault.
            const int t = param(0, 1), b = param(1, rows_);
            if (b > rows_ || t >= b) fault("bad scroll region");
            top_ = t;
            bottom_ = std::min(b, rows_);
            // Setting the region also sends the cursor home, so whoever writes this sequence has
            // to position the cursor again.
            row_ = col_ = 1;
            break;
        }
        default:
            fault(std::string("unknown CSI final ") + final);
        }
    }

    int rows_, cols_;
    std::vector<std::u32string> cells_;
    // col_ may be cols_ + 1 after a write in the last column; row_ stays within the window.
    int row_ = 1, col_ = 1;
    int top_ = 1, bottom_;
    bool cursorVisible_ = true;
    bool keypadApplication_ = false;
    bool autowrap_ = true;
    std::optional<int> cursorShape_;
    std::pair<int, int> saved_{1, 1};
    std::vector<std::string> requests_;
    std::vector<std::string> faults_;
};

// The terminal shows the model's rows cut to a window of rows x cols (at
// most the 80x25 corner), and recorded no fault.
inline void expectShows(const Terminal& term, const Screen& screen, int rows = kRows, int cols = kCols) {
    // `term` must have at least the rows and columns compared, since cell() checks no bounds. Each
    // differing row fails on its own, with its number.
    for (int r = 1; r <= std::min(rows, kRows); ++r) {
        std::string expected;
        for (int c = 1; c <= std::min(cols, kCols); ++c) {
            // The model holds code page 437 bytes and the terminal code points, so both sides are
            // turned into UTF-8, which also reads well in a failure message.
            cp437::appendUtf8(expected, cp437::toUnicode(screen.cell(r, c)));
        }
        std::string shown;
        for (int c = 1; c <= std::min(cols, kCols); ++c) cp437::appendUtf8(shown, term.cell(r, c));
        EXPECT_EQ(shown, expected) << "row " << r;
    }
    // The message is evaluated only when the expectation fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(term.faults().empty()) << term.faults().front();
}

}  // namespace kestravo::testing
