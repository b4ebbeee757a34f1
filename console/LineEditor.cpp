#include "console/LineEditor.h"

#include <algorithm>
#include <utility>

namespace kestravo {

namespace {

using Action = LineEditor::Action;
using Outcome = LineEditor::Outcome;

constexpr Outcome kNothing{Action::None, 0};
constexpr Outcome kBell{Action::Bell, 0};

constexpr Outcome redrawFrom(std::size_t from) { return {Action::Redraw, from}; }

// Control characters that have a meaning of their own in the editor.
namespace ctrl {
constexpr std::uint8_t WordLeft = 2;    // Ctrl+B
constexpr std::uint8_t Break = 3;       // Ctrl+C
constexpr std::uint8_t EraseToEnd = 5;  // Ctrl+E
constexpr std::uint8_t WordRight = 6;   // Ctrl+F
constexpr std::uint8_t Bell = 7;        // Ctrl+G
constexpr std::uint8_t Backspace = 8;
constexpr std::uint8_t Tab = 9;
constexpr std::uint8_t LineFeed = 10;  // Ctrl+J
constexpr std::uint8_t Home = 11;      // Ctrl+K
constexpr std::uint8_t FormFeed = 12;  // Ctrl+L
constexpr std::uint8_t Enter = 13;
constexpr std::uint8_t End = 14;        // Ctrl+N
constexpr std::uint8_t Insert = 18;     // Ctrl+R
constexpr std::uint8_t KeyLabels = 20;  // Ctrl+T
constexpr std::uint8_t EraseLine = 21;  // Ctrl+U
constexpr std::uint8_t Escape = 27;
}  // namespace ctrl

constexpr std::size_t kTabWidth = 8;

// A word is a run of ASCII letters and digits.
bool isWordChar(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

}  // namespace

LineEditor::LineEditor(std::string text, std::size_t position, bool insertMode)
    : text_(std::move(text)), position_(std::min(position, text_.size())), insertMode_(insertMode) {}

LineEditor::Outcome LineEditor::press(Key key) {
    switch (key.kind) {
    case Key::Kind::Char:
        return pressChar(key.code);
    case Key::Kind::Scan:
        return pressScan(key.code);
    case Key::Kind::Break:
        insertMode_ = false;
        return {Action::Break, 0};
    case Key::Kind::Refused:
        return kBell;
    case Key::Kind::EndOfInput:
        return {Action::InputEnded, 0};
    case Key::Kind::None:
        break;
    }
    return kNothing;
}

LineEditor::Outcome LineEditor::pressChar(std::uint8_t code) {
    switch (code) {
    case ctrl::Enter:
        insertMode_ = false;
        return {Action::Enter, 0};
    case ctrl::Break:
        insertMode_ = false;
        return {Action::Break, 0};
    case ctrl::Backspace:
        return backspace();
    case ctrl::Tab:
        return enterChars(' ', kTabWidth - position_ % kTabWidth);
    case ctrl::WordLeft:
        return moveTo(previousWordStart());
    case ctrl::WordRight:
        return moveTo(nextWordStart());
    case ctrl::Home:
        return moveTo(0);
    case ctrl::End:
        return moveTo(text_.size());
    case ctrl::EraseToEnd:
        return eraseFrom(position_);
    case ctrl::Escape:
    case ctrl::EraseLine:
        return eraseFrom(0);
    case ctrl::Insert:
        return toggleInsert();
    case ctrl::KeyLabels:
        return {Action::ToggleKeyLabels, 0};
    case ctrl::LineFeed:
        return kNothing;
    case ctrl::Bell:
    case ctrl::FormFeed:
        return kBell;
    default:
        return enterChars(code, 1);
    }
}

LineEditor::Outcome LineEditor::pressScan(std::uint8_t code) {
    switch (code) {
    case scan::Left:
        return moveLeft();
    case scan::Right:
        return moveRight();
    case scan::CtrlLeft:
        return moveTo(previousWordStart());
    case scan::CtrlRight:
        return moveTo(nextWordStart());
    case scan::Home:
        return moveTo(0);
    case scan::End:
        return moveTo(text_.size());
    case scan::CtrlEnd:
        return eraseFrom(position_);
    case scan::Del:
        return deleteUnderCursor();
    case scan::Ins:
        return toggleInsert();
    case scan::Up:
    case scan::Down:
    case scan::CtrlHome:
    case scan::CtrlPgDn:
        return kBell;
    default:
        break;
    }
    // Alt with a letter rings the bell; Alt with punctuation or Enter is
    // ignored like any other extended key the editor has no use for.
    if (isAltLetter(code)) return kBell;
    // F1 to F12, PgUp, PgDn, Shift+Tab and any other extended key: ignored.
    return kNothing;
}

// Typed characters (and the blanks of Tab and of Right at the end) replace
// the characters under the cursor, or are inserted before it in insert mode.
// A key that would take the entry past its limit changes nothing.
LineEditor::Outcome LineEditor::enterChars(std::uint8_t c, std::size_t count) {
    const std::size_t newLength =
        insertMode_ ? text_.size() + count : std::max(text_.size(), position_ + count);
    if (newLength > kMaxLength) return kBell;
    const std::size_t from = position_;
    if (insertMode_) {
        text_.insert(position_, count, char(c));
    } else {
        text_.resize(newLength, ' ');
        std::fill_n(text_.begin() + std::ptrdiff_t(position_), count, char(c));
    }
    position_ += count;
    return redrawFrom(from);
}

LineEditor::Outcome LineEditor::backspace() {
    if (position_ == 0) return deleteUnderCursor();
    --position_;
    text_.erase(position_, 1);
    return redrawFrom(position_);
}

LineEditor::Outcome LineEditor::deleteUnderCursor() {
    if (position_ >= text_.size()) return kNothing;
    text_.erase(position_, 1);
    return redrawFrom(position_);
}

LineEditor::Outcome LineEditor::moveLeft() {
    insertMode_ = false;
    if (position_ > 0) --position_;
    return kNothing;
}

// Right at the end of the entry enters a blank.
LineEditor::Outcome LineEditor::moveRight() {
    if (position_ < text_.size()) {
        insertMode_ = false;
        ++position_;
        return kNothing;
    }
    if (text_.size() >= kMaxLength) return kBell;
    insertMode_ = false;
    return enterChars(' ', 1);
}

LineEditor::Outcome LineEditor::moveTo(std::size_t position) {
    insertMode_ = false;
    position_ = position;
    return kNothing;
}

LineEditor::Outcome LineEditor::eraseFrom(std::size_t position) {
    insertMode_ = false;
    const bool changed = position < text_.size();
    text_.resize(position);
    position_ = position;
    return changed ? redrawFrom(position) : kNothing;
}

LineEditor::Outcome LineEditor::toggleInsert() {
    insertMode_ = !insertMode_;
    return kNothing;
}

// The start of the word the cursor is in, or else of the previous word; the
// start of the entry when no word lies to the left.
std::size_t LineEditor::previousWordStart() const {
    std::size_t i = position_;
    while (i > 0 && !isWordChar(text_[i - 1])) --i;
    while (i > 0 && isWordChar(text_[i - 1])) --i;
    return i;
}

// The start of the next word, or the end of the entry when none follows.
std::size_t LineEditor::nextWordStart() const {
    std::size_t i = position_;
    while (i < text_.size() && isWordChar(text_[i])) ++i;
    while (i < text_.size() && !isWordChar(text_[i])) ++i;
    return i;
}

}  // namespace kestravo
