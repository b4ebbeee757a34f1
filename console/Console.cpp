#include "console/Console.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "console/Cp437.h"
#include "console/EntryDialogue.h"
#include "console/ExitStatus.h"
#include "console/NumberFormat.h"

namespace kestravo {

Console::Console(Port& port) : port_(port) {
    // The port's position is pulled into the window before use: a reported (0, 95) becomes (1,
    // 80).
    auto [row, col] = port_.initialCursor();
    if (row < 1) row = 1;
    if (col < 1) col = 1;
    if (col > kCols) col = kCols;
    if (row > kWindowRows) {
        // A start on row 25 is taken as row 24, and the window scrolls once
        // before the first output.
        row = kWindowRows;
        screen_.scrollWindow();
    }
    screen_.setCursor(row, col);
}

// ---------------------------------------------------------------------------
// Writing and moving
// ---------------------------------------------------------------------------

void Console::writeChar(std::uint8_t c) {
    const char byte = char(c);
    writeBytes(std::string_view(&byte, 1));
}

// Row by row: what fits before column 81 at once, then the deferred wrap.
void Console::writeBytes(std::string_view bytes) {
    while (!bytes.empty()) {
        if (screen_.cursorCol() > kCols) newline();
        const int row = screen_.cursorRow();
        const int col = screen_.cursorCol();
        const std::size_t n = std::min(bytes.size(), std::size_t(kCols + 1 - col));
        screen_.setCells(row, col, bytes.data(), n);
        screen_.setCursor(row, col + int(n));
        bytes.remove_prefix(n);
        dirty_ = true;
    }
}

void Console::newline() {
    int row = screen_.cursorRow();
    // A newline from row 25 counts as one from row 24: the window scrolls and the cursor lands on
    // row 24, so row 25 stays in place.
    if (row > kWindowRows) row = kWindowRows;
    if (row == kWindowRows) {
        screen_.scrollWindow();
    } else {
        ++row;
    }
    screen_.setCursor(row, 1);
    dirty_ = true;
}

void Console::setCursor(int row, int col) {
    screen_.setCursor(row, col);
    dirty_ = true;
}

void Console::setCursorShape(CursorShape shape) {
    // An unchanged shape must not set dirty_, or the next poll would present the screen for
    // nothing.
    if (screen_.cursorShape() == shape) return;
    screen_.setCursorShape(shape);
    dirty_ = true;
}

void Console::clear() {
    screen_.clearWindow();
    drawKeyLabels();
    setCursor(1, 1);
}

void Console::locate(int row, int col, SourceLocation where) {
    // Row 25 belongs to the key labels while they are on, so the program may move there only when
    // they are off.
    const int lastRow = keyLabelsOn_ ? kWindowRows : kRows;
    if (row < 1 || row > lastRow || col < 1 || col > kCols) {
        fatalError(*this, "Illegal function call", where);
    }
    setCursor(row, col);
}

// The fit rule: an item longer than the room left on the row starts on the
// next row, unless the cursor already stands in column 1.
void Console::fitItem(std::size_t length) {
    // At column 70 the room is 11, so an item of 12 goes to the next row. At column 81 the room is
    // 0 and any item that is not empty moves on.
    const std::size_t room = std::size_t(kCols + 1 - screen_.cursorCol());
    if (length > room && screen_.cursorCol() != 1) newline();
}

void Console::endItem(PrintEnd end) {
    switch (end) {
    case PrintEnd::Newline:
        newline();
        break;
    case PrintEnd::Stay:
        break;
    case PrintEnd::NextZone: {
        // Zones start at columns 1, 15, 29, 43 and 57. From column 6, c is 5 and 9 blanks lead to
        // column 15. From column 57, c is 56 and 56 + 14 + 14 = 84 exceeds 80, so a new row
        // starts, as no full zone is left. A cursor already at a zone's start still moves on to
        // the next one.
        const int c = screen_.cursorCol() - 1;
        const int blanks = 14 - c % 14;
        if (c + blanks + 14 > kCols) {
            newline();
        } else {
            for (int i = 0; i < blanks; ++i) writeChar(' ');
        }
        break;
    }
    }
}

void Console::print(std::string_view text, PrintEnd end) {
    // A text has at most as many characters as bytes; most fit on the stack.
    char local[256];
    std::string large;
    char* bytes = local;
    if (text.size() > sizeof local) {
        large.resize(text.size());
        bytes = large.data();
    }
    printBytes(std::string_view(bytes, cp437::fromUtf8(text, bytes)), end);
}

void Console::printBytes(std::string_view bytes, PrintEnd end) {
    fitItem(bytes.size());
    writeBytes(bytes);
    endItem(end);
}

// ---------------------------------------------------------------------------
// Number printing
// ---------------------------------------------------------------------------

void Console::printNumber(float value, PrintEnd end) {
    const std::string text = formatFree(value);
    fitItem(text.size());
    writeBytes(text);
    endItem(end);
}

void Console::printUsing(std::string_view picture, std::initializer_list<float> values, PrintEnd end,
                         SourceLocation where) {
    const std::optional<std::string> text =
        formatUsing(picture, std::span<const float>(values.begin(), values.size()));
    // A bad picture stops the program before anything of it is written.
    if (!text) fatalError(*this, "Illegal function call", where);
    writeBytes(cp437::fromUtf8(*text));
    endItem(end);
}

// ---------------------------------------------------------------------------
// Line entry
// ---------------------------------------------------------------------------

float Console::inputNumber(std::string_view prompt) { return askNumber(*this, prompt); }

std::string Console::inputText(std::string_view prompt) { return askText(*this, prompt); }

// ---------------------------------------------------------------------------
// Key label line
// ---------------------------------------------------------------------------

void Console::setKeyLabels(bool on) {
    keyLabelsOn_ = on;
    drawKeyLabels();
}

// Ten slots of 8 columns, one per function key: the key number, blanks. The
// program gives the keys no texts.
void Console::drawKeyLabels() {
    // The row is blanked even when the labels are off, which is how switching them off removes
    // them. The cells are set directly rather than through writeChar, so the cursor stays where it
    // is.
    screen_.clearRow(kRows);
    if (keyLabelsOn_) {
        for (int key = 1; key <= 10; ++key) {
            const std::string number = std::to_string(key);
            for (std::size_t i = 0; i < number.size(); ++i) {
                // Key 10 starts at column 9 * 8 + 1 = 73 and fills columns 73 and 74.
                screen_.setCell(kRows, (key - 1) * 8 + 1 + int(i), std::uint8_t(number[i]));
            }
        }
    }
    dirty_ = true;
}

// ---------------------------------------------------------------------------
// Keys
// ---------------------------------------------------------------------------

void Console::present(Moment moment) {
    // Only a poll may be skipped. The other moments reach the port even with an unchanged screen,
    // so it learns that the program is waiting or ending.
    if (!dirty_ && moment == Moment::Poll) return;
    port_.present(screen_, moment);
    dirty_ = false;
}

Key Console::nextKey(Moment moment) {
    // The caller gets the key as the port gave it and must handle Break and EndOfInput itself.
    present(moment);
    return port_.wait();
}

void Console::bell() { port_.bell(); }

std::string Console::inkey() {
    present(Moment::Poll);
    const Key key = port_.poll();
    switch (key.kind) {
    case Key::Kind::Char:
        return std::string(1, char(key.code));
    case Key::Kind::Scan:
        // Built from a list of two characters, because a string made from a C literal would end at
        // the leading zero.
        return std::string{'\0', char(key.code)};
    case Key::Kind::Refused:
        // A key was pressed, though code page 437 has no such character.
        return "?";
    case Key::Kind::EndOfInput:
        endProgram(*this);
    case Key::Kind::None:
    case Key::Kind::Break:
        break;
    }
    return {};
}

void waitForKey(Console& console) {
    // Presented once before the loop; nothing changes the screen while it skips Break and None. A
    // refused key counts as a key here.
    console.present(Moment::KeyWait);
    for (;;) {
        const Key key = console.port().wait();
        if (key.kind == Key::Kind::EndOfInput) endProgram(console);
        if (key.kind != Key::Kind::Break && key.kind != Key::Kind::None) return;
    }
}

void promptAnyKey(Console& console) {
    console.locate(24, 24);
    // Stay matters on row 24: a newline after the text would scroll the window and move the prompt
    // up.
    console.print("HIT ANY KEY TO CONTINUE", PrintEnd::Stay);
    waitForKey(console);
}

// ---------------------------------------------------------------------------
// Program ends
// ---------------------------------------------------------------------------

namespace {

// The location of a failure, in the segment:offset form of the report: the
// segment names the source file, the offset is the line.
std::string failureAddress(const SourceLocation& where) {
    std::string_view file = where.fileName;
    if (auto slash = file.find_last_of('/'); slash != std::string_view::npos) file.remove_prefix(slash + 1);
    std::uint32_t hash = 2166136261u;
    for (char c : file) hash = (hash ^ std::uint8_t(c)) * 16777619u;
    char text[16];
    std::snprintf(text, sizeof text, "%04X:%04X", unsigned((hash ^ (hash >> 16)) & 0xFFFF),
                  unsigned(where.line & 0xFFFF));
    return text;
}

}  // namespace

void finalKeyWait(Console& console) {
    console.writeBytes("Hit any key to return to system");
    console.present(Moment::KeyWait);
    // The pause comes before the discard, so that keys typed during it are dropped too and cannot
    // answer the prompt.
    console.port().pause(std::chrono::milliseconds(Console::kFinalPauseMs));
    console.port().discardTyped();
    // EndOfInput ends this wait like a key and does not call endProgram, so a fatal error keeps
    // its status 1.
    for (Key key = console.port().wait(); key.kind == Key::Kind::None || key.kind == Key::Kind::Break;
         key = console.port().wait()) {
    }
    console.newline();
}

void fatalError(Console& console, std::string_view message, SourceLocation where) {
    console.setCursorShape(CursorShape::Hidden);
    console.newline();
    console.writeBytes(cp437::fromUtf8(message));
    console.writeBytes(" in module KESTRAVO at address ");
    console.writeBytes(failureAddress(where));
    console.newline();
    console.port().fatalErrorReported(message);
    if (!console.port().inputRedirected()) {
        console.newline();
        finalKeyWait(console);
    }
    // A fatal error is a failure, and the exit status says so.
    exitProgram(console, kExitFailure);
}

void endProgram(Console& console) { exitProgram(console, kExitOk); }

void exitProgram(Console& console, int status) {
    // Row 25 is left blank behind the program, however it ends.
    if (console.keyLabelsOn()) console.setKeyLabels(false);
    // The labels are blanked before this last present, and finish comes after it, so the port
    // closes with the final screen already shown.
    console.present(Moment::Exit);
    console.port().finish(console.screen(), status);
    throw ProgramExit{status};
}

}  // namespace kestravo
