// The Console: the program's only channel to the user.
//
// It owns the 25x80 code page 437 screen model and decides where every text
// lands: the fit rule for print items, the deferred wrap after column 80, the
// scrolling of the text window (rows 1 to 24, row 25 fixed), the 14-column
// print zones, the key poll and the key waits, line entry and number
// printing. It writes nothing to a terminal itself: a Port turns the model
// into bytes whenever the program is about to wait for the user.
//
// Texts given to the Console and returned by inputText are UTF-8 holding only
// characters that code page 437 has; a cell holds the code page 437 byte.
// inkey returns raw key codes (a code page 437 byte, or 0 and a scan code).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "console/Key.h"
#include "console/Port.h"
#include "console/ProgramExit.h"
#include "console/Screen.h"
#include "console/SourceLocation.h"

namespace kestravo {

// How a print call ends.
enum class PrintEnd {
    Newline,   // a newline after the item
    Stay,      // the cursor stays right after the item
    NextZone,  // the cursor goes to the start of the next 14-column print zone
};

class Console {
public:
    explicit Console(Port& port);
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    // --- text layer ---------------------------------------------------------
    // Blanks rows 1 to 24, redraws row 25, puts the cursor at row 1, column 1.
    void clear();
    // Moves the cursor: rows 1 to 24 (25 while the key labels are off),
    // columns 1 to 80. Anything else is a fatal "Illegal function call".
    void locate(int row, int col, SourceLocation where = SourceLocation::current());
    // Places the text by the fit rule, writes it, then ends it.
    void print(std::string_view text, PrintEnd end);
    // The same for a text already in code page 437 bytes.
    void printBytes(std::string_view bytes, PrintEnd end);
    // Takes one waiting key without waiting: "" when none waits, one
    // character for a character key, or "\0" and the scan code for an
    // extended key. Ctrl+Break is dropped. The end of redirected input ends
    // the program here.
    std::string inkey();

    // --- number printing ----------------------------------------------------
    // The value in free format (" 20 ", "-1.5 ", " 1E+07 "), placed as one
    // item by the fit rule, then ended.
    void printNumber(float value, PrintEnd end);
    // Each value through the picture ("###.##"), written from the cursor with
    // no fit rule; `end` is Newline or Stay.
    void printUsing(std::string_view picture, std::initializer_list<float> values, PrintEnd end,
                    SourceLocation where = SourceLocation::current());

    // --- line entry ---------------------------------------------------------
    // Writes the prompt, "?" and a blank, runs the line editor and reads the
    // entry; a malformed entry gets "Redo from start" and the prompt again.
    float inputNumber(std::string_view prompt);
    std::string inputText(std::string_view prompt);

    // --- state --------------------------------------------------------------
    bool keyLabelsOn() const { return keyLabelsOn_; }
    // Switches the key label line and redraws row 25 at once.
    void setKeyLabels(bool on);
    const Screen& screen() const { return screen_; }
    Port& port() { return port_; }

    // --- building blocks of the console's own operations ----------------------
    // Writes one code page 437 character at the cursor (deferred wrap first).
    void writeChar(std::uint8_t c);
    // Writes code page 437 bytes character by character.
    void writeBytes(std::string_view bytes);
    // Column 1 of the next row, scrolling the text window from row 24.
    void newline();
    // Brings the display up to date if anything changed since last time.
    void present(Moment moment);
    // Blocks for the next key (the display is brought up to date first).
    Key nextKey(Moment moment);
    // Rings the bell.
    void bell();
    // Puts the cursor anywhere on the screen model, column 81 included.
    void setCursor(int row, int col);
    void setCursorShape(CursorShape shape);

    // The short pause before a final "Hit any key" wait.
    static constexpr int kFinalPauseMs = 300;

private:
    void drawKeyLabels();
    void endItem(PrintEnd end);
    void fitItem(std::size_t length);

    Port& port_;
    Screen screen_;
    bool keyLabelsOn_ = false;
    bool dirty_ = true;
};

// Polls the keyboard until a key comes; the key is dropped.
void waitForKey(Console& console);
// "HIT ANY KEY TO CONTINUE" at row 24, column 24, then waitForKey.
void promptAnyKey(Console& console);
// "Hit any key to return to system", a short pause, every key typed so far
// dropped, then one key (Ctrl+Break does not count) and a newline: the last
// wait before the program gives the terminal back.
void finalKeyWait(Console& console);
// Writes the fatal error report ("<message> in module KESTRAVO at address
// <location>"), waits for a key unless input is redirected, and ends the
// program with status 1.
[[noreturn]] void fatalError(Console& console, std::string_view message,
                             SourceLocation where = SourceLocation::current());
// The normal end: status 0.
[[noreturn]] void endProgram(Console& console);
// Ends the program with the given status: the key labels blanked, the
// display final, the terminal given back.
[[noreturn]] void exitProgram(Console& console, int status);

}  // namespace kestravo
