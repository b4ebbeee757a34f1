// The line editor of a line entry, as a pure state machine.
//
// It holds the entry being typed (code page 437 bytes, at most 255 of them),
// the position in it (0 to its length) and the insert flag, and applies one
// key at a time. It draws nothing: each key returns what the console has to
// do about it (ring the bell, redraw the entry from a position, end the
// entry, break, switch the key labels), and the console then puts the cursor
// at `position()`.
#pragma once

#include <cstddef>
#include <string>

#include "console/Key.h"

namespace kestravo {

class LineEditor {
public:
    static constexpr std::size_t kMaxLength = 255;

    enum class Action {
        None,             // nothing to draw (a move, a mode switch, an ignored key)
        Bell,             // refused with the bell; nothing changed
        Redraw,           // the entry changed from `Outcome::from` on
        Enter,            // the entry is finished
        Break,            // Ctrl+C or Ctrl+Break
        ToggleKeyLabels,  // Ctrl+T
        InputEnded,       // redirected input ran out during the entry
    };
    struct Outcome {
        Action action = Action::None;
        std::size_t from = 0;  // first changed position, for Action::Redraw
        friend bool operator==(const Outcome&, const Outcome&) = default;
    };

    LineEditor() = default;
    // An editor in a given state (the position is clamped to the text).
    LineEditor(std::string text, std::size_t position, bool insertMode);

    Outcome press(Key key);

    const std::string& text() const { return text_; }
    std::size_t position() const { return position_; }
    bool insertMode() const { return insertMode_; }

private:
    Outcome pressChar(std::uint8_t code);
    Outcome pressScan(std::uint8_t code);

    Outcome enterChars(std::uint8_t c, std::size_t count);
    Outcome backspace();
    Outcome deleteUnderCursor();
    Outcome moveLeft();
    Outcome moveRight();
    Outcome moveTo(std::size_t position);
    Outcome eraseFrom(std::size_t position);
    Outcome toggleInsert();
    std::size_t previousWordStart() const;
    std::size_t nextWordStart() const;

    std::string text_;
    std::size_t position_ = 0;
    bool insertMode_ = false;
};

}  // namespace kestravo
