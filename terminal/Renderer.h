// Turns the screen model into the bytes that bring a terminal up to date.
//
// The renderer keeps a front buffer: the cells the terminal really holds in
// the top-left 80x25 cells of the window, as far as it knows them. Each
// render diffs the model against it, a clear of the window included, and
// takes the shortest way it finds: a search over each row's cells (write,
// jump with a relative or absolute move, erase a run with ECH, the tail with
// EL, everything below with ED) chained over the rows (line feed, carriage
// return, absolute moves), against the same search after a full ESC [ 2 J.
// The model's window scrolls become terminal scrolls of rows 1 to 24 when
// that is shorter than redrawing. Autowrap is off; nothing is ever written
// outside the window, and nothing beyond the 80x25 corner is touched: a
// window larger than that never gets an erase that reaches past the corner.
//
// It is pure: it writes no file and knows no terminal of its own, so it can
// be tested byte for byte.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "terminal/Charset.h"
#include "terminal/FrontBuffer.h"
#include "console/Screen.h"

namespace kestravo {

class RowPlanner;

// How the terminal is told the cursor's shape.
enum class CursorShapeDialect {
    Decscusr,      // ESC [ n SP q: xterm, VTE, tmux, screen, rxvt, st …
    LinuxConsole,  // ESC [ ? n c: the Linux console
    Keep,          // not at all: the terminal keeps its own shape
};

class Renderer {
public:
    // The window starts at the given size, and what it shows is unknown but
    // may stay where the model is blank, until the program clears the window.
    explicit Renderer(OutputCharset charset, CursorShapeDialect dialect = CursorShapeDialect::Decscusr,
                      int rows = kRows, int cols = kCols);
    ~Renderer();
    Renderer(Renderer&&) noexcept;
    Renderer& operator=(Renderer&&) noexcept;

    // The window's size in rows and columns. The terminal keeps nothing
    // trustworthy over a resize, so the next render repaints every cell.
    void resize(int rows, int cols);
    // Forgets what the terminal shows (after a resize, or after the terminal
    // was handed to another program): the next render repaints every cell and
    // sets the scroll region, the cursor and its shape again.
    void invalidate();

    // Appends to `out` the bytes that make the terminal show `screen`: its
    // cells, and the cursor at its place with its shape (or hidden). Leaves
    // the terminal's cursor at the model's cursor (column 81 shows as 80).
    void render(const Screen& screen, std::string& out);

    // How the cursor's shape is set from now on.
    void setShapeDialect(CursorShapeDialect dialect);

    // The sequence that sets the cursor's shape; Hidden gives the terminal's
    // default shape. Nothing in the Keep dialect.
    static std::string shapeSequence(CursorShape shape, CursorShapeDialect dialect);

private:
    int followCounters(const Screen& screen);
    void scrollWindow(int count, std::string& out);
    void draw(const Screen& screen, std::string& out);
    bool drawTyped(const Screen& screen, int row, int col, std::string& out);
    void renderCursor(const Screen& screen, std::string& out);
    int visibleRows() const;
    int visibleCols() const;

    OutputCharset charset_;
    CursorShapeDialect dialect_;
    int rows_ = kRows;
    int cols_ = kCols;
    TerminalState state_;                         // what the renderer knows of the terminal
    std::array<std::uint8_t, 256> glyphBytes_{};  // the bytes charset_ writes for each code page 437 byte
    std::unique_ptr<RowPlanner> planner_;         // its search tables, kept from render to render
    std::uint64_t scrolls_ = 0;
    std::uint64_t clears_ = 0;
    // What the terminal shows of the cursor: its visibility (nullopt:
    // unknown), and the shape last set (Hidden: none known).
    std::optional<bool> cursorVisible_;
    CursorShape cursorShape_ = CursorShape::Hidden;
};

}  // namespace kestravo
