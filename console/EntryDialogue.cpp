// Line entry on the screen: the prompt, the line editor's text drawn as it
// changes, the reading of the finished line and the "Redo from start"
// dialogue, and the break keys.
#include "console/EntryDialogue.h"

#include <algorithm>
#include <string>
#include <vector>

#include "console/Console.h"
#include "console/Cp437.h"
#include "console/EntryReader.h"
#include "console/LineEditor.h"

namespace kestravo {

namespace {

constexpr std::string_view kPromptEnd = "? ";

// One entry on the screen: where it starts, which screen row each of its
// 80-column lines is on (the window may scroll under it as it grows), and how
// many of its cells are drawn. Every cell is written through the Console, so
// the screen model stays the one truth of what is shown.
class EntryOnScreen {
public:
    explicit EntryOnScreen(Console& console)
        : console_(console),
          startCol_(console.screen().cursorCol()),
          lineRows_{console.screen().cursorRow()} {}

    // Runs the editor until Enter and returns the entry; a newline follows.
    std::string edit() {
        LineEditor editor;
        Moment moment = Moment::EntryStart;
        for (;;) {
            placeCursor(editor.position());
            console_.setCursorShape(editor.insertMode() ? CursorShape::HalfBlock : CursorShape::Underline);
            const Key key = console_.nextKey(moment);
            moment = Moment::EntryKey;
            console_.setCursorShape(CursorShape::Hidden);
            const LineEditor::Outcome outcome = editor.press(key);
            switch (outcome.action) {
            case LineEditor::Action::None:
                break;
            case LineEditor::Action::Bell:
                console_.bell();
                break;
            case LineEditor::Action::Redraw:
                redraw(editor.text(), outcome.from);
                break;
            case LineEditor::Action::ToggleKeyLabels:
                console_.setKeyLabels(!console_.keyLabelsOn());
                break;
            case LineEditor::Action::Enter:
                placeCursor(editor.text().size());
                console_.newline();
                return editor.text();
            case LineEditor::Action::Break:
                breakOut(editor.text().size());
            case LineEditor::Action::InputEnded:
                fatalError(console_, "Input past end of file");
            }
        }
    }

private:
    // Column offset of an entry position from column 1 of the entry's first line.
    std::size_t offset(std::size_t position) const { return std::size_t(startCol_ - 1) + position; }

    // Rewrites the entry from `from` on and blanks the cells it no longer uses.
    void redraw(const std::string& text, std::size_t from) {
        const std::size_t end = std::max(text.size(), drawn_);
        for (std::size_t i = from; i < end; ++i) {
            drawCell(i, i < text.size() ? std::uint8_t(text[i]) : std::uint8_t(' '));
        }
        drawn_ = text.size();
    }

    void drawCell(std::size_t position, std::uint8_t c) {
        const std::size_t line = offset(position) / kCols;
        while (line >= lineRows_.size()) addLine();
        const int row = lineRows_[line];
        if (row < 1) return;  // scrolled off the top of the window
        console_.setCursor(row, int(offset(position) % kCols) + 1);
        console_.writeChar(c);
    }

    // The entry grows onto the next row, as a newline from its last row would
    // take it: on row 24 (or 25) the text window scrolls, and the entry's
    // rows in the window move up with it.
    void addLine() {
        const int last = lineRows_.back();
        console_.setCursor(last, 1);
        console_.newline();
        if (last >= kWindowRows) {
            for (int& row : lineRows_) {
                if (row <= kWindowRows) --row;
            }
        }
        lineRows_.push_back(console_.screen().cursorRow());
    }

    // The cursor at an entry position. At the end of an entry whose last
    // character stands in column 80 it is past the end of that row (column 81),
    // exactly where writing left it.
    void placeCursor(std::size_t position) {
        const std::size_t at = offset(position);
        if (position == drawn_ && at > 0 && at % kCols == 0) {
            console_.setCursor(lineRows_[at / kCols - 1], kCols + 1);
        } else {
            console_.setCursor(lineRows_[at / kCols], int(at % kCols) + 1);
        }
    }

    // Ctrl+C or Ctrl+Break: "*Break*" after the entry, a final key, the end.
    [[noreturn]] void breakOut(std::size_t length) {
        placeCursor(length);
        console_.port().discardTyped();
        console_.writeBytes("*Break*");
        console_.newline();
        finalKeyWait(console_);
        endProgram(console_);
    }

    Console& console_;
    int startCol_;               // 1 to 81: 81 when the prompt ended in column 80
    std::vector<int> lineRows_;  // the screen row of each 80-column line
    std::size_t drawn_ = 0;      // entry cells currently drawn
};

// The entry dialogue: prompt, "? ", the editor, a newline, then the reading.
// `read` gives the refusal message ("" for none) or stores the value and
// returns nullptr when the entry is valid.
template <typename Read>
void runEntryDialogue(Console& console, std::string_view prompt, Read read) {
    const std::string promptBytes = cp437::fromUtf8(prompt);
    for (;;) {
        console.writeBytes(promptBytes);
        console.writeBytes(kPromptEnd);
        const std::string entry = EntryOnScreen(console).edit();
        const char* refusal = read(entry);
        if (refusal == nullptr) return;
        if (*refusal != '\0') {
            console.newline();
            console.writeBytes(refusal);
        }
        console.newline();
        console.writeBytes("Redo from start");
        console.newline();
    }
}

}  // namespace

float askNumber(Console& console, std::string_view prompt) {
    float value = 0;
    runEntryDialogue(console, prompt, [&value](const std::string& entry) {
        const NumberReading reading = readNumberEntry(entry);
        value = reading.value;
        return refusalMessage(reading.outcome);
    });
    return value;
}

std::string askText(Console& console, std::string_view prompt) {
    std::string value;
    runEntryDialogue(console, prompt, [&value](const std::string& entry) -> const char* {
        TextReading reading = readTextEntry(entry);
        if (!reading.accepted) return "";
        value = cp437::toUtf8(reading.value);
        return nullptr;
    });
    return value;
}

}  // namespace kestravo
