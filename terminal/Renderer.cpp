#include "terminal/Renderer.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "terminal/EscapeOutput.h"
#include "terminal/RowPlanner.h"

namespace kestravo {

Renderer::Renderer(OutputCharset charset, CursorShapeDialect dialect, int rows, int cols)
    : charset_(std::move(charset)), dialect_(dialect), rows_(std::max(rows, 0)), cols_(std::max(cols, 0)) {
    for (int c = 0; c < 256; ++c)
        glyphBytes_[std::size_t(c)] = std::uint8_t(charset_.encode(std::uint8_t(c)).size());
    state_.front.forget(/*mayStay=*/true);
}

Renderer::~Renderer() = default;
Renderer::Renderer(Renderer&&) noexcept = default;
Renderer& Renderer::operator=(Renderer&&) noexcept = default;

void Renderer::resize(int rows, int cols) {
    rows_ = std::max(rows, 0);
    cols_ = std::max(cols, 0);
    invalidate();
}

void Renderer::invalidate() {
    state_.front.forget(/*mayStay=*/false);
    state_.cursorRow = state_.cursorCol = 0;
    state_.regionUnknown = true;
    cursorVisible_.reset();
    cursorShape_ = CursorShape::Hidden;
}

int Renderer::visibleRows() const { return std::min(rows_, kRows); }
int Renderer::visibleCols() const { return std::min(cols_, kCols); }

void Renderer::setShapeDialect(CursorShapeDialect dialect) {
    dialect_ = dialect;
    cursorShape_ = CursorShape::Hidden;
}

std::string Renderer::shapeSequence(CursorShape shape, CursorShapeDialect dialect) {
    if (dialect == CursorShapeDialect::Keep) return {};
    if (dialect == CursorShapeDialect::LinuxConsole) {
        switch (shape) {
        case CursorShape::Underline:
            return "\x1b[?2c";
        case CursorShape::HalfBlock:
            return "\x1b[?4c";  // the lower half of the cell
        case CursorShape::Hidden:
            break;
        }
        return "\x1b[?0c";
    }
    switch (shape) {
    case CursorShape::Underline:
        return "\x1b[4 q";  // steady underline
    case CursorShape::HalfBlock:
        return "\x1b[2 q";  // steady block: the closest to a half block
    case CursorShape::Hidden:
        break;
    }
    return "\x1b[0 q";  // the user's default shape
}

void Renderer::render(const Screen& screen, std::string& out) {
    if (visibleCols() > 0 && visibleRows() > 0) {
        const int scrolls = followCounters(screen);
        if (scrolls > 0) {
            // Scrolling the terminal too, or drawing the moved rows again:
            // whichever is shorter.
            TerminalState other = state_;
            std::string scrolled;
            scrollWindow(scrolls, scrolled);
            draw(screen, scrolled);
            std::swap(other, state_);  // state_: as before; other: after the scroll
            std::string plain;
            draw(screen, plain);
            if (plain.size() <= scrolled.size()) {
                out += plain;
            } else {
                std::swap(other, state_);
                out += scrolled;
            }
        } else {
            draw(screen, out);
        }
    }
    renderCursor(screen, out);
}

// A clear of the window leaves the front buffer as it is (the terminal still
// shows those cells) but no longer lets unknown cells stand for blanks. The
// window's scrolls since the last render: how many a terminal scroll could
// follow (0: none).
int Renderer::followCounters(const Screen& screen) {
    const std::uint64_t scrolls = screen.scrollCount() - scrolls_;
    const bool cleared = screen.clearCount() != clears_;
    scrolls_ = screen.scrollCount();
    clears_ = screen.clearCount();
    if (cleared) std::fill_n(state_.front.unknownMayStay.begin(), kWindowRows, false);
    if (cleared || scrolls == 0 || scrolls >= std::uint64_t(kWindowRows) || visibleRows() < 2) return 0;
    return int(scrolls);
}

void Renderer::scrollWindow(int count, std::string& out) {
    const int bottom = std::min(kWindowRows, visibleRows());
    // The scroll region is set again each time: some terminals reset it on a
    // resize. Setting it puts the cursor at the top left.
    escape::appendScrollRegion(out, bottom);
    state_.regionUnknown = false;
    state_.scrollBottoms |= 1u << bottom;
    escape::appendPosition(out, bottom, 1);
    out.append(std::size_t(count), '\n');
    state_.cursorRow = bottom;
    state_.cursorCol = 1;
    state_.front.scrollUp(bottom, std::min(count, bottom));
}

void Renderer::draw(const Screen& screen, std::string& out) {
    if (state_.regionUnknown) {
        // The whole window as the scroll region, so that a line feed only
        // ever moves the cursor; this puts the cursor at the top left.
        out += escape::kWholeRegion.bytes;
        state_.regionUnknown = false;
        state_.scrollBottoms = 0;
        state_.cursorRow = state_.cursorCol = 1;
    }
    const int rows = visibleRows(), cols = visibleCols();
    const int row = std::min(screen.cursorRow(), rows);
    const int col = std::min(std::min(screen.cursorCol(), kCols), cols);
    if (drawTyped(screen, row, col, out)) return;
    // Erases that reach the window's edge stay inside the corner only when
    // the window is no larger than it.
    const bool inside = rows_ <= kRows && cols_ <= kCols;
    if (!planner_) planner_ = std::make_unique<RowPlanner>();
    RowPlanner& planner = *planner_;
    planner.reset(charset_, glyphBytes_, {rows, cols, cols_ <= kCols, inside});
    if (inside) {
        // A terminal whose content is mostly unknown (a repaint, or the first
        // clear) is erased first: no search needed to know that.
        int unknown = 0;
        for (int r = 1; r <= rows; ++r)
            if (!state_.front.mayStay(r))
                for (int c = 1; c <= cols; ++c)
                    unknown += state_.front.row(r)[std::size_t(c - 1)] == kUnknownCell;
        if (2 * unknown > rows * cols) {
            planner.plan(state_, screen, row, col, true);
            out += escape::kEraseAll.bytes;
            planner.emit(state_, out);
            return;
        }
    }
    const int kept = planner.plan(state_, screen, row, col, false);
    if (inside) {
        // Everything erased first, then drawn on blanks: never shorter than
        // the ESC [ 2 J and the glyphs themselves.
        int lowest = escape::kEraseAll.cost();
        for (int r = 1; r <= rows && lowest < kept; ++r)
            for (int c = 1; c <= cols; ++c)
                if (shownAs(screen.cell(r, c)) != ' ') lowest += glyphBytes_[screen.cell(r, c)];
        if (lowest < kept) {
            if (escape::kEraseAll.cost() + planner.plan(state_, screen, row, col, true) < kept) {
                out += escape::kEraseAll.bytes;
                planner.emit(state_, out);
                return;
            }
            // The erase lost: the kept plan's tables are built again rather
            // than held in a second planner, which would take some 16 KB more
            // memory for a case rare after the first screen.
            planner.plan(state_, screen, row, col, false);
        }
    }
    planner.emit(state_, out);
}

// A key typed at an entry changes a cell or two on the cursor's row, and
// moves the cursor along it: those cells and that move are all it takes,
// with no search.
bool Renderer::drawTyped(const Screen& screen, int row, int col, std::string& out) {
    if (state_.cursorRow != row || row < 1) return false;
    const int cols = visibleCols();
    int first = 0, last = 0;
    for (int r = 1; r <= visibleRows(); ++r) {
        if (!state_.front.differs(screen, r, cols, false)) continue;
        if (r != row) return false;
        const FrontBuffer::Row& front = state_.front.row(r);
        const bool mayStay = state_.front.mayStay(r);
        for (int c = 1; c <= cols; ++c) {
            if (needsWork(front[std::size_t(c - 1)], shownAs(screen.cell(r, c)), mayStay)) {
                if (first == 0) first = c;
                last = c;
            }
        }
    }
    if (first == 0 || last - first >= 2) return false;
    FrontBuffer::Row& front = state_.front.row(row);
    escape::appendMove(out, state_.cursorCol, first);
    for (int c = first; c <= last; ++c) {
        const std::uint8_t want = shownAs(screen.cell(row, c));
        out += charset_.encode(want);
        front[std::size_t(c - 1)] = want;
    }
    const int at = last == cols ? escape::kPast : last + 1;
    escape::appendMove(out, at, col);
    state_.cursorCol = col;
    return true;
}

void Renderer::renderCursor(const Screen& screen, std::string& out) {
    const int rows = visibleRows(), cols = visibleCols();
    if (rows == 0 || cols == 0) return;
    const int row = screen.cursorRow();
    const int col = std::min(screen.cursorCol(), kCols);
    const CursorShape shape = screen.cursorShape();
    // A cursor outside a small window is not shown at the window's edge.
    const bool visible = shape != CursorShape::Hidden && row <= rows && col <= cols;
    if (visible) {
        if (shape != cursorShape_) out += shapeSequence(shape, dialect_);
        if (cursorVisible_ != true) out += escape::kShowCursor.bytes;
        cursorShape_ = shape;
    } else if (cursorVisible_ != false) {
        out += escape::kHideCursor.bytes;
    }
    cursorVisible_ = visible;
}

}  // namespace kestravo
