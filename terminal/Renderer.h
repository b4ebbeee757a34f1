// Turns the screen model into the bytes that bring a terminal up to date.
//
// The renderer keeps a front buffer: what it has made the terminal show in
// the top-left 80x25 cells of the window. Each render writes only the cells
// that differ from the model, erases a row's tail where it goes blank, and
// turns the model's window scrolls into terminal scrolls of rows 1 to 24.
// It never writes outside the window: a window smaller than 80x25 gets the
// part that fits, and nothing beyond the 80x25 corner is ever touched.
//
// It is pure: it writes no file and knows no terminal of its own, so it can
// be tested byte for byte.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "terminal/Charset.h"
#include "console/Screen.h"

namespace kestravo {

// How the terminal is told the cursor's shape.
enum class CursorShapeDialect {
    Decscusr,      // ESC [ n SP q: xterm, VTE, tmux, screen, rxvt, st …
    LinuxConsole,  // ESC [ ? n c: the Linux console
};

class Renderer {
public:
    // The window starts at the given size, and what it shows counts as blank:
    // the terminal's old content stays until the program clears the screen.
    explicit Renderer(OutputCharset charset, CursorShapeDialect dialect = CursorShapeDialect::Decscusr,
                      int rows = kRows, int cols = kCols);

    // The window's size in rows and columns. The terminal keeps nothing
    // trustworthy over a resize, so the next render repaints every row.
    void resize(int rows, int cols);
    // Forgets what the terminal shows (after a resize, or after the terminal
    // was handed to another program): the next render repaints every row and
    // sets the cursor again.
    void invalidate();

    // Appends to `out` the bytes that make the terminal show `screen`: its
    // cells, and the cursor at its place with its shape (or hidden). Leaves
    // the terminal's cursor at the model's cursor (column 81 shows as 80).
    void render(const Screen& screen, std::string& out);

    // The sequence that sets the cursor's shape; Hidden gives the terminal's
    // default shape.
    static std::string shapeSequence(CursorShape shape, CursorShapeDialect dialect);

    int rows() const { return rows_; }
    int cols() const { return cols_; }

private:
    using Row = std::array<std::uint8_t, kCols>;

    void followCounters(const Screen& screen, std::string& out);
    void scrollWindow(int count, std::string& out);
    void renderRow(const Screen& screen, int row, std::string& out);
    void writeRun(const Row& model, int row, int first, int last, std::string& out);
    void eraseFrom(int row, int col, std::string& out);
    void moveTo(int row, int col, std::string& out);
    void renderCursor(const Screen& screen, std::string& out);
    int visibleRows() const;
    int visibleCols() const;

    OutputCharset charset_;
    CursorShapeDialect dialect_;
    int rows_ = kRows;
    int cols_ = kCols;
    std::array<Row, kRows> front_{};
    std::array<bool, kRows> rowKnown_{};  // false: shown content unknown, erased before drawing
    std::uint64_t scrolls_ = 0;
    std::uint64_t clears_ = 0;
    int cursorRow_ = 0;  // where the terminal's cursor stands; 0: unknown
    int cursorCol_ = 0;
    bool cursorStateKnown_ = false;  // visibility and shape below are what the terminal shows
    bool cursorVisible_ = false;
    CursorShape cursorShape_ = CursorShape::Hidden;
};

}  // namespace kestravo
