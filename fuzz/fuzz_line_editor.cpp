// The line editor over arbitrary key streams, from an empty entry or from
// one close to the 255-character limit.
//
// After every key: the entry holds at most 255 characters and the position
// lies within it; a key refused with the bell changes nothing; a redraw
// leaves the entry unchanged before its first changed position; keys that
// neither redraw nor break leave the text alone; an ordinary character is
// written at the position (replacing or, in insert mode, inserting) and the
// position moves past it; the keys that end insert mode end it; Esc and
// Ctrl+U empty the entry; Home and End go to its ends.
#include <string>

#include "FuzzBytes.h"
#include "console/LineEditor.h"

namespace {

using kestravo::Key;
using kestravo::LineEditor;
using kestravo::fuzz::Bytes;
using kestravo::fuzz::check;
using kestravo::fuzz::quoted;
namespace scan = kestravo::scan;

struct State {
    std::string text;
    std::size_t position;
    bool insert;
    explicit State(const LineEditor& e) : text(e.text()), position(e.position()), insert(e.insertMode()) {}
    bool operator==(const State&) const = default;
};

std::string describe(const State& s, Key key) {
    return "entry " + quoted(s.text) + " at " + std::to_string(s.position) + (s.insert ? " (insert)" : "") +
           ", key kind " + std::to_string(int(key.kind)) + " code " + std::to_string(int(key.code));
}

bool isOrdinaryChar(Key key) {
    if (key.kind != Key::Kind::Char) return false;
    switch (key.code) {
    // clang-format off
    case 2: case 3: case 5: case 6: case 7: case 8: case 9: case 10: case 11:
    case 12: case 13: case 14: case 18: case 20: case 21: case 27:
        // clang-format on
        return false;
    default:
        return true;
    }
}

bool endsInsertMode(Key key) {
    if (key.kind == Key::Kind::Break) return true;
    if (key.kind == Key::Kind::Char) {
        switch (key.code) {
        case 2:
        case 3:
        case 5:
        case 6:
        case 11:
        case 13:
        case 14:
        case 21:
        case 27:
            return true;
        default:
            return false;
        }
    }
    if (key.kind == Key::Kind::Scan) {
        switch (key.code) {
        case scan::Left:
        case scan::Right:
        case scan::Home:
        case scan::End:
        case scan::CtrlLeft:
        case scan::CtrlRight:
        case scan::CtrlEnd:
            return true;
        default:
            return false;
        }
    }
    return false;
}

void checkKey(const State& before, Key key, LineEditor::Outcome outcome, const State& after) {
    using Action = LineEditor::Action;
    const auto context = [&] { return describe(before, key); };
    check(after.text.size() <= LineEditor::kMaxLength, "an entry holds at most 255 characters", context);
    check(after.position <= after.text.size(), "the position lies within the entry", context);
    if (outcome.action == Action::Bell)
        check(after == before, "a key refused with the bell changes nothing", context);
    if (outcome.action == Action::Redraw) {
        check(outcome.from <= before.text.size() && outcome.from <= after.text.size() &&
                  before.text.compare(0, outcome.from, after.text, 0, outcome.from) == 0,
              "a redraw starts at the first changed position", context);
    } else {
        check(after.text == before.text, "keys that do not redraw leave the text alone", context);
    }
    if (endsInsertMode(key) && outcome.action != Action::Bell)
        check(!after.insert, "the key ends insert mode", context);
    if (isOrdinaryChar(key) && outcome.action != Action::Bell) {
        const char c = char(key.code);
        std::string expected = before.text;
        if (before.insert) {
            expected.insert(before.position, 1, c);
        } else if (before.position < expected.size()) {
            expected[before.position] = c;
        } else {
            expected += c;
        }
        check(
            after.text == expected && after.position == before.position + 1 && after.insert == before.insert,
            "a character is written at the position", context);
    }
    if (isOrdinaryChar(key) && outcome.action == Action::Bell) {
        check(before.text.size() == LineEditor::kMaxLength &&
                  (before.insert || before.position == before.text.size()),
              "a character is refused only at the limit", context);
    }
    if (key == Key::ch(27) || key == Key::ch(21))
        check(after.text.empty() && after.position == 0, "Esc and Ctrl+U empty the entry", context);
    if (key == Key::ext(scan::Home) || key == Key::ch(11))
        check(after.position == 0, "Home goes to the start", context);
    if (key == Key::ext(scan::End) || key == Key::ch(14))
        check(after.position == after.text.size(), "End goes to the end", context);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Bytes in(data, size);
    const std::uint8_t start = in.byte();
    LineEditor editor;
    if (start & 1) {
        // Close to the limit, with words to move over.
        std::string text;
        const std::size_t length = 240 + in.byte() % 16;
        while (text.size() < length) text += (text.size() % 7 == 6) ? ' ' : char('a' + text.size() % 26);
        editor = LineEditor(text, in.byte(), (start & 2) != 0);
    }
    while (!in.empty()) {
        const Key key = kestravo::fuzz::nextKey(in);
        const State before(editor);
        const LineEditor::Outcome outcome = editor.press(key);
        checkKey(before, key, outcome, State(editor));
        if (outcome.action == LineEditor::Action::Enter) editor = LineEditor();
    }
    return 0;
}
