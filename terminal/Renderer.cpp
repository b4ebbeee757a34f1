#include "terminal/Renderer.h"

#include <algorithm>

namespace kestravo {
namespace {

// A run of changed cells absorbs a gap of unchanged ones when rewriting the
// gap costs no more bytes than a cursor jump over it (ESC [ n C).
constexpr std::size_t kJumpBytes = 4;
// A tail going blank is erased with one sequence rather than written over
// with blanks once it spans more cells than this.
constexpr int kEraseMinCells = 3;

void appendNumber(std::string& out, int n) { out += std::to_string(n); }

}  // namespace

Renderer::Renderer(OutputCharset charset, CursorShapeDialect dialect, int rows, int cols)
    : charset_(std::move(charset)), dialect_(dialect), rows_(std::max(rows, 0)), cols_(std::max(cols, 0)) {
    for (auto& row : front_) row.fill(' ');
    rowKnown_.fill(true);
}

void Renderer::resize(int rows, int cols) {
    rows_ = std::max(rows, 0);
    cols_ = std::max(cols, 0);
    invalidate();
}

void Renderer::invalidate() {
    rowKnown_.fill(false);
    cursorRow_ = cursorCol_ = 0;
    cursorStateKnown_ = false;
}

int Renderer::visibleRows() const { return std::min(rows_, kRows); }
int Renderer::visibleCols() const { return std::min(cols_, kCols); }

std::string Renderer::shapeSequence(CursorShape shape, CursorShapeDialect dialect) {
    if (dialect == CursorShapeDialect::LinuxConsole) {
        switch (shape) {
        case CursorShape::Underline: return "\x1b[?2c";
        case CursorShape::HalfBlock: return "\x1b[?4c";  // the lower half of the cell
        case CursorShape::Hidden: break;
        }
        return "\x1b[?0c";
    }
    switch (shape) {
    case CursorShape::Underline: return "\x1b[4 q";  // steady underline
    case CursorShape::HalfBlock: return "\x1b[2 q";  // steady block: the closest to a half block
    case CursorShape::Hidden: break;
    }
    return "\x1b[0 q";  // the user's default shape
}

void Renderer::render(const Screen& screen, std::string& out) {
    for (int r = visibleRows() + 1; r <= kRows; ++r) rowKnown_[r - 1] = false;
    if (visibleCols() > 0) {
        followCounters(screen, out);
        for (int r = 1; r <= visibleRows(); ++r) renderRow(screen, r, out);
    }
    renderCursor(screen, out);
}

// A clear of the window makes its rows be erased and drawn again; scrolls of
// the window become scrolls of the terminal's rows 1 to 24.
void Renderer::followCounters(const Screen& screen, std::string& out) {
    const std::uint64_t scrolls = screen.scrollCount() - scrolls_;
    const bool cleared = screen.clearCount() != clears_;
    scrolls_ = screen.scrollCount();
    clears_ = screen.clearCount();
    if (!cleared && scrolls == 0) return;
    const bool windowKnown = std::any_of(rowKnown_.begin(), rowKnown_.begin() + kWindowRows,
                                         [](bool known) { return known; });
    if (!cleared && windowKnown && scrolls < std::uint64_t(kWindowRows) && visibleRows() >= 2) {
        scrollWindow(int(scrolls), out);
        return;
    }
    std::fill(rowKnown_.begin(), rowKnown_.begin() + kWindowRows, false);
}

void Renderer::scrollWindow(int count, std::string& out) {
    const int bottom = std::min(kWindowRows, visibleRows());
    // The scroll region is set again each time: some terminals reset it on a
    // resize. Setting it puts the cursor at the top left.
    out += "\x1b[1;";
    appendNumber(out, bottom);
    out += 'r';
    cursorRow_ = cursorCol_ = 1;
    moveTo(bottom, 1, out);
    out.append(std::size_t(count), '\n');
    count = std::min(count, bottom);
    for (int r = 1; r + count <= bottom; ++r) {
        front_[r - 1] = front_[r - 1 + count];
        rowKnown_[r - 1] = rowKnown_[r - 1 + count];
    }
    for (int r = bottom - count + 1; r <= bottom; ++r) {
        front_[r - 1].fill(' ');
        rowKnown_[r - 1] = true;
    }
}

void Renderer::renderRow(const Screen& screen, int row, std::string& out) {
    Row model;
    for (int c = 1; c <= kCols; ++c) model[c - 1] = screen.cell(row, c);
    Row& front = front_[row - 1];
    const int width = visibleCols();
    if (!rowKnown_[row - 1]) {
        eraseFrom(row, 1, out);
        rowKnown_[row - 1] = true;
    }

    int firstDiff = 0, lastDiff = 0, lastInk = 0;
    for (int c = 1; c <= width; ++c) {
        if (model[c - 1] != front[c - 1]) {
            if (firstDiff == 0) firstDiff = c;
            lastDiff = c;
        }
        if (model[c - 1] != ' ') lastInk = c;
    }
    if (firstDiff == 0) return;

    // Cells past the last non-blank one that still show something: erase
    // them in one go when there are enough of them.
    int writeLast = lastDiff;
    int eraseCol = 0;
    if (lastDiff > lastInk) {
        int firstTailDiff = lastInk + 1;
        while (model[firstTailDiff - 1] == front[firstTailDiff - 1]) ++firstTailDiff;
        if (lastDiff - firstTailDiff + 1 > kEraseMinCells) {
            eraseCol = firstTailDiff;
            writeLast = lastInk;
        }
    }

    for (int c = firstDiff; c <= writeLast;) {
        if (model[c - 1] == front[c - 1]) {
            ++c;
            continue;
        }
        int end = c;
        std::size_t gapBytes = 0;
        for (int j = c + 1; j <= writeLast; ++j) {
            if (model[j - 1] != front[j - 1]) {
                end = j;
                gapBytes = 0;
            } else if ((gapBytes += charset_.encode(model[j - 1]).size()) > kJumpBytes) {
                break;
            }
        }
        writeRun(model, row, c, end, out);
        c = end + 1;
    }
    if (eraseCol != 0) eraseFrom(row, eraseCol, out);
}

void Renderer::writeRun(const Row& model, int row, int first, int last, std::string& out) {
    moveTo(row, first, out);
    Row& front = front_[row - 1];
    for (int c = first; c <= last; ++c) {
        out += charset_.encode(model[c - 1]);
        front[c - 1] = model[c - 1];
    }
    // With autowrap off, a write in the last column leaves the cursor in a
    // place terminals disagree about.
    if (last + 1 <= cols_) {
        cursorCol_ = last + 1;
    } else {
        cursorRow_ = cursorCol_ = 0;
    }
}

// Blanks the row from the column to column 80 (or the window's edge). Erase
// to end of line would also blank the columns past 80 of a wider window,
// which are not the program's, so such a window gets an erase of a count.
void Renderer::eraseFrom(int row, int col, std::string& out) {
    moveTo(row, col, out);
    if (cols_ <= kCols) {
        out += "\x1b[K";
    } else {
        out += "\x1b[";
        appendNumber(out, kCols + 1 - col);
        out += 'X';
    }
    std::fill(front_[row - 1].begin() + (col - 1), front_[row - 1].end(), ' ');
}

void Renderer::moveTo(int row, int col, std::string& out) {
    if (cursorRow_ == row && cursorCol_ == col) return;
    if (cursorRow_ == row && cursorCol_ != 0) {
        if (col == 1) {
            out += '\r';
        } else if (col > cursorCol_) {
            out += "\x1b[";
            if (col - cursorCol_ > 1) appendNumber(out, col - cursorCol_);
            out += 'C';
        } else if (cursorCol_ - col <= 3) {
            out.append(std::size_t(cursorCol_ - col), '\b');
        } else {
            cursorRow_ = 0;
        }
    }
    if (cursorRow_ != row) {
        out += "\x1b[";
        if (row != 1 || col != 1) {
            appendNumber(out, row);
            if (col != 1) {
                out += ';';
                appendNumber(out, col);
            }
        }
        out += 'H';
    }
    cursorRow_ = row;
    cursorCol_ = col;
}

void Renderer::renderCursor(const Screen& screen, std::string& out) {
    const int rows = visibleRows(), cols = visibleCols();
    if (rows == 0 || cols == 0) return;
    const int row = screen.cursorRow();
    const int col = std::min(screen.cursorCol(), kCols);
    const CursorShape shape = screen.cursorShape();
    // A cursor outside a small window is not shown at the window's edge.
    const bool visible = shape != CursorShape::Hidden && row <= rows && col <= cols;
    moveTo(std::min(row, rows), std::min(col, cols), out);
    if (visible) {
        if (!cursorStateKnown_ || shape != cursorShape_) out += shapeSequence(shape, dialect_);
        if (!cursorStateKnown_ || !cursorVisible_) out += "\x1b[?25h";
        cursorShape_ = shape;
    } else if (!cursorStateKnown_ || cursorVisible_) {
        out += "\x1b[?25l";
    }
    if (!cursorStateKnown_ && !visible) cursorShape_ = CursorShape::Hidden;
    cursorVisible_ = visible;
    cursorStateKnown_ = true;
}

}  // namespace kestravo
