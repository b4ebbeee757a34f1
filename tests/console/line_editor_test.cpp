/*
 * Presses keys on a LineEditor and checks the text, cursor position, insert mode and reported
 * action that result. Most tests are tables run through expectCases, which builds a new editor for
 * each row, so rows don't depend on one another. The ignored and bell keys are looped over with
 * one fixed start state instead. Only the last test sends several keys to one editor, where each
 * key starts from what the one before left behind.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "console/LineEditor.h"

namespace kestravo {
namespace {

using Action = LineEditor::Action;

// The cases are literals: with a std::string here every table builds a string
// temporary per case in its initializer list, which g++ -O3 then reports as
// maybe used uninitialized.
struct State {
    // A view owns nothing, so its characters must outlive the expectCases call. Literals and a
    // test's local strings do, and a temporary such as std::string(247, 'x') lasts until the full
    // expression holding the call ends.
    std::string_view text;
    // Counted from 0 and may equal text.size(), which puts the cursor just past the last
    // character.
    std::size_t position;
    bool insert;
};

// One key press: the state before it, the key, and the state and action expected after it. A
// Redraw row that leaves out redrawFrom expects 0.
struct KeyCase {
    const char* name;
    State before;
    Key key;
    State after;
    Action action;
    std::size_t redrawFrom = 0;  // checked for Action::Redraw only
};

// In the State rows kOff means overwrite mode and kOn insert mode.
constexpr bool kOff = false;
constexpr bool kOn = true;

// Where char is signed, a byte from 0x80 up is negative; the cast brings it back to 128 to 255.
Key ch(char c) { return Key::ch(std::uint8_t(c)); }
// Takes capital letters only: 'A' gives 1, 'E' gives 5 and 'Z' gives 26 (0x1a). A small 'a' would
// give 33, which is '!'.
Key ctrlKey(char letter) { return Key::ch(std::uint8_t(letter - 'A' + 1)); }

// Uses EXPECT rather than ASSERT, so one wrong row reports all its mismatches and the rows after
// it still run.
void expectCases(const std::vector<KeyCase>& cases) {
    for (const KeyCase& c : cases) {
        // All rows share the checks below, so without the name a failure wouldn't tell which row
        // it belongs to.
        SCOPED_TRACE(c.name);
        LineEditor editor(std::string(c.before.text), c.before.position, c.before.insert);
        const LineEditor::Outcome outcome = editor.press(c.key);
        EXPECT_EQ(editor.text(), c.after.text);
        EXPECT_EQ(editor.position(), c.after.position);
        EXPECT_EQ(editor.insertMode(), c.after.insert);
        EXPECT_EQ(outcome.action, c.action);
        if (c.action == Action::Redraw) {
            EXPECT_EQ(outcome.from, c.redrawFrom);
        }
    }
}

TEST(LineEditor, StartsEmptyAtPositionZeroInOverwriteMode) {
    LineEditor editor;
    EXPECT_EQ(editor.text(), "");
    EXPECT_EQ(editor.position(), 0u);
    EXPECT_FALSE(editor.insertMode());
}

// Overwriting keeps the length except at the end, where the text grows by one. Redraw starts at
// the position the cursor had before the key, as all from there on may have shifted. Typing leaves
// the mode as it was.
TEST(LineEditor, CharacterKeysReplaceOrInsert) {
    // clang-format off
    expectCases({
        {"replaces under the cursor", {"abc", 1, kOff}, ch('X'), {"aXc", 2, kOff}, Action::Redraw, 1},
        {"appends at the end", {"ab", 2, kOff}, ch('c'), {"abc", 3, kOff}, Action::Redraw, 2},
        {"inserts before the cursor", {"abc", 1, kOn}, ch('X'), {"aXbc", 2, kOn}, Action::Redraw, 1},
        {"blank is a character", {"ab", 0, kOff}, ch(' '), {" b", 1, kOff}, Action::Redraw, 0},
        {"Ctrl+A has no meaning: entered", {"", 0, kOff}, ctrlKey('A'), {"\x01", 1, kOff}, Action::Redraw, 0},
        {"Ctrl+Z has no meaning: entered", {"a", 1, kOff}, ctrlKey('Z'), {"a\x1a", 2, kOff}, Action::Redraw, 1},
        {"code page 437 letter", {"", 0, kOff}, Key::ch(0x82), {"\x82", 1, kOff}, Action::Redraw, 0},
    });
    // clang-format on
}

// Backspace redraws from the new position: at 2 in "abc" it removes 'b', and both cursor and
// redraw start are 1. Backspace and Del keep insert mode, while the keys that erase to the end or
// the whole entry switch it off, even when Ctrl+E finds nothing to erase.
TEST(LineEditor, DeletionKeys) {
    // clang-format off
    expectCases({
        {"Backspace deletes left", {"abc", 2, kOff}, ch('\b'), {"ac", 1, kOff}, Action::Redraw, 1},
        {"Backspace at start deletes under cursor", {"abc", 0, kOff}, ch('\b'), {"bc", 0, kOff}, Action::Redraw, 0},
        {"Backspace on empty entry", {"", 0, kOff}, ch('\b'), {"", 0, kOff}, Action::None},
        {"Backspace keeps insert mode", {"abc", 3, kOn}, ch('\b'), {"ab", 2, kOn}, Action::Redraw, 2},
        {"Del deletes under cursor", {"abc", 1, kOff}, Key::ext(scan::Del), {"ac", 1, kOff}, Action::Redraw, 1},
        {"Del at end", {"abc", 3, kOff}, Key::ext(scan::Del), {"abc", 3, kOff}, Action::None},
        {"Del keeps insert mode", {"abc", 0, kOn}, Key::ext(scan::Del), {"bc", 0, kOn}, Action::Redraw, 0},
        {"Ctrl+End erases to end", {"abcdef", 2, kOn}, Key::ext(scan::CtrlEnd), {"ab", 2, kOff}, Action::Redraw, 2},
        {"Ctrl+E erases to end", {"abcdef", 4, kOff}, ctrlKey('E'), {"abcd", 4, kOff}, Action::Redraw, 4},
        {"Ctrl+E at end", {"ab", 2, kOn}, ctrlKey('E'), {"ab", 2, kOff}, Action::None},
        {"Esc erases the entry", {"abc", 2, kOn}, ch('\x1b'), {"", 0, kOff}, Action::Redraw, 0},
        {"Ctrl+U erases the entry", {"abc", 1, kOff}, ctrlKey('U'), {"", 0, kOff}, Action::Redraw, 0},
    });
    // clang-format on
}

// Moves switch insert mode off, even when the cursor can't go further. Action::None means only
// that no text needs redrawing; position and mode may still have changed. Right at the end is the
// exception, as it adds a blank and so asks for a redraw.
TEST(LineEditor, CursorMoves) {
    // clang-format off
    expectCases({
        {"Left", {"abc", 2, kOn}, Key::ext(scan::Left), {"abc", 1, kOff}, Action::None},
        {"Left at start", {"abc", 0, kOn}, Key::ext(scan::Left), {"abc", 0, kOff}, Action::None},
        {"Right", {"abc", 1, kOn}, Key::ext(scan::Right), {"abc", 2, kOff}, Action::None},
        {"Right at end enters a blank", {"ab", 2, kOn}, Key::ext(scan::Right), {"ab ", 3, kOff}, Action::Redraw, 2},
        {"Home", {"abc", 2, kOn}, Key::ext(scan::Home), {"abc", 0, kOff}, Action::None},
        {"Ctrl+K", {"abc", 3, kOff}, ctrlKey('K'), {"abc", 0, kOff}, Action::None},
        {"End", {"abc", 0, kOn}, Key::ext(scan::End), {"abc", 3, kOff}, Action::None},
        {"Ctrl+N", {"abc", 1, kOff}, ctrlKey('N'), {"abc", 3, kOff}, Action::None},
    });
    // clang-format on
}

// Going left passes any blanks and punctuation, then stops at the first character of the word
// before them: from 5 in "foo   bar" that is 0. Going right leaves the current word and passes
// separators up to the next word. With no word in that direction the cursor lands on 0 or on the
// text's length.
TEST(LineEditor, WordMoves) {
    // clang-format off
    expectCases({
        {"Ctrl+Left inside a word", {"foo bar", 6, kOn}, Key::ext(scan::CtrlLeft), {"foo bar", 4, kOff}, Action::None},
        {"Ctrl+Left at a word start", {"foo bar", 4, kOff}, Key::ext(scan::CtrlLeft), {"foo bar", 0, kOff}, Action::None},
        {"Ctrl+B from blanks", {"foo   bar", 5, kOff}, ctrlKey('B'), {"foo   bar", 0, kOff}, Action::None},
        {"Ctrl+B punctuation splits words", {"a.b", 2, kOff}, ctrlKey('B'), {"a.b", 0, kOff}, Action::None},
        {"Ctrl+B no word to the left", {"  .x", 2, kOff}, ctrlKey('B'), {"  .x", 0, kOff}, Action::None},
        {"Ctrl+Right to next word", {"foo bar", 1, kOn}, Key::ext(scan::CtrlRight), {"foo bar", 4, kOff}, Action::None},
        {"Ctrl+Right no word follows", {"foo bar", 4, kOff}, Key::ext(scan::CtrlRight), {"foo bar", 7, kOff}, Action::None},
        {"Ctrl+F over punctuation", {"20, kt", 0, kOff}, ctrlKey('F'), {"20, kt", 4, kOff}, Action::None},
        {"Ctrl+F from blanks", {"a  b", 1, kOff}, ctrlKey('F'), {"a  b", 3, kOff}, Action::None},
    });
    // clang-format on
}

// Tab enters 8 - position % 8 blanks, so 1 to 8 of them: 5 from position 3, but 8 from position 8.
// Overwriting at 1 replaces seven characters and the length stays 10; inserting at 1 in "ab"
// pushes 'b' to position 8.
TEST(LineEditor, TabEntersBlanksToTheNextMultipleOfEight) {
    // clang-format off
    expectCases({
        {"from the start", {"", 0, kOff}, ch('\t'), {"        ", 8, kOff}, Action::Redraw, 0},
        {"from position 3", {"abc", 3, kOff}, ch('\t'), {"abc     ", 8, kOff}, Action::Redraw, 3},
        {"from a multiple of 8", {"abcdefgh", 8, kOff}, ch('\t'), {"abcdefgh        ", 16, kOff}, Action::Redraw, 8},
        {"overwrites", {"abcdefghij", 1, kOff}, ch('\t'), {"a       ij", 8, kOff}, Action::Redraw, 1},
        {"inserts", {"ab", 1, kOn}, ch('\t'), {"a       b", 8, kOn}, Action::Redraw, 1},
    });
    // clang-format on
}

// Enter and the break keys switch insert mode off but leave text and position alone, so the entry
// can still be read after the action is reported.
TEST(LineEditor, ModeKeysAndEndings) {
    // clang-format off
    expectCases({
        {"Ins on", {"ab", 1, kOff}, Key::ext(scan::Ins), {"ab", 1, kOn}, Action::None},
        {"Ins off", {"ab", 1, kOn}, Key::ext(scan::Ins), {"ab", 1, kOff}, Action::None},
        {"Ctrl+R", {"ab", 1, kOff}, ctrlKey('R'), {"ab", 1, kOn}, Action::None},
        {"Ctrl+T keeps insert mode", {"ab", 1, kOn}, ctrlKey('T'), {"ab", 1, kOn}, Action::ToggleKeyLabels},
        {"Enter", {"ab", 1, kOn}, ch('\r'), {"ab", 1, kOff}, Action::Enter},
        {"Ctrl+C", {"ab", 1, kOn}, ctrlKey('C'), {"ab", 1, kOff}, Action::Break},
        {"Ctrl+Break", {"ab", 1, kOn}, Key::brk(), {"ab", 1, kOff}, Action::Break},
        {"end of input", {"ab", 1, kOff}, Key::endOfInput(), {"ab", 1, kOff}, Action::InputEnded},
    });
    // clang-format on
}

TEST(LineEditor, IgnoredKeysChangeNothing) {
    const std::vector<Key> ignored = {
        Key::ext(scan::F1),
        Key::ext(scan::F10),
        Key::ext(scan::F11),
        Key::ext(scan::F12),
        Key::ext(scan::PgUp),
        Key::ext(scan::PgDn),
        Key::ext(scan::ShiftTab),
        ctrlKey('J'),
        Key::none(),
        // Alt with a key that is not a letter: Alt+[ and Alt+] (26, 27),
        // Alt+Enter (28), Alt+; (39), Alt+\ (43), Alt+1 (120).
        Key::ext(26),
        Key::ext(27),
        Key::ext(28),
        Key::ext(39),
        Key::ext(43),
        Key::ext(120),
    };
    for (const Key& key : ignored) {
        SCOPED_TRACE(testing::Message() << "key kind " << int(key.kind) << " code " << int(key.code));
        // Insert mode is on and the cursor stands between two characters, so a key that reset the
        // mode or moved either way would be noticed.
        LineEditor editor("ab", 1, true);
        EXPECT_EQ(editor.press(key).action, Action::None);
        EXPECT_EQ(editor.text(), "ab");
        EXPECT_EQ(editor.position(), 1u);
        EXPECT_TRUE(editor.insertMode());
    }
}

TEST(LineEditor, BellKeysChangeNothing) {
    // The Alt letters are the ends of the keyboard rows Q to P, A to L and Z to M. Codes just
    // outside these runs, such as 26, 39 and 43, are in the ignored list above, so the two tests
    // together pin the borders.
    const std::vector<Key> refused = {
        Key::ext(scan::Up),
        Key::ext(scan::Down),
        Key::ext(scan::CtrlHome),
        Key::ext(scan::CtrlPgDn),
        ctrlKey('G'),
        ctrlKey('L'),
        Key::ext(scan::AltQ),
        Key::ext(25) /* Alt+P */,
        Key::ext(30) /* Alt+A */,
        Key::ext(38) /* Alt+L */,
        Key::ext(44) /* Alt+Z */,
        Key::ext(scan::AltM),
        Key::refused(),
    };
    for (const Key& key : refused) {
        SCOPED_TRACE(testing::Message() << "key kind " << int(key.kind) << " code " << int(key.code));
        LineEditor editor("ab", 1, true);
        EXPECT_EQ(editor.press(key).action, Action::Bell);
        EXPECT_EQ(editor.text(), "ab");
        EXPECT_EQ(editor.position(), 1u);
        EXPECT_TRUE(editor.insertMode());
    }
}

// An entry holds at most 255 characters. A key that would pass this is refused whole: Tab at 250
// needs 6 blanks and enters none, though 5 would fit. A refused Right also leaves insert mode on,
// unlike a Right that is carried out.
TEST(LineEditor, KeysThatWouldPassTheLengthLimitAreRefused) {
    const std::string full(255, 'x');
    const std::string almost(250, 'x');
    // clang-format off
    expectCases({
        {"typing at the end of a full entry", {full, 255, kOff}, ch('y'), {full, 255, kOff}, Action::Bell},
        {"inserting into a full entry", {full, 3, kOn}, ch('y'), {full, 3, kOn}, Action::Bell},
        {"Right at the end of a full entry", {full, 255, kOn}, Key::ext(scan::Right), {full, 255, kOn}, Action::Bell},
        {"Tab past the limit", {almost, 250, kOff}, ch('\t'), {almost, 250, kOff}, Action::Bell},
        {"Tab overwriting past the limit", {full, 250, kOff}, ch('\t'), {full, 250, kOff}, Action::Bell},
        {"Tab inserting past the limit", {almost, 0, kOn}, ch('\t'), {almost, 0, kOn}, Action::Bell},
    });
    // clang-format on
    // Replacing inside a full entry keeps its length and is allowed, and the
    // 255th character itself still goes in.
    // clang-format off
    expectCases({
        {"replacing in a full entry", {full, 0, kOff}, ch('y'), {"y" + full.substr(1), 1, kOff}, Action::Redraw, 0},
        {"the 255th character", {full.substr(1), 254, kOff}, ch('x'), {full, 255, kOff}, Action::Redraw, 254},
        {"Tab up to the limit", {std::string(247, 'x'), 247, kOff}, ch('\t'),
         {std::string(247, 'x') + " ", 248, kOff}, Action::Redraw, 247},
    });
    // clang-format on
}

TEST(LineEditor, ASequenceOfKeysEditsAsOneEntry) {
    LineEditor editor;
    for (char c : std::string("20 KT")) editor.press(ch(c));
    editor.press(Key::ext(scan::CtrlLeft));  // to "KT"
    // Has to follow Ctrl+Left, because a word move switches insert mode off again.
    editor.press(Key::ext(scan::Ins));
    editor.press(ch('0'));       // "20 0KT"
    editor.press(ctrlKey('E'));  // "20 0"
    editor.press(Key::ext(scan::Home));
    editor.press(Key::ext(scan::Del));  // "0 0"
    EXPECT_EQ(editor.text(), "0 0");
    EXPECT_EQ(editor.position(), 0u);
    // Ctrl+E already ended the insert mode that Ins had switched on.
    EXPECT_FALSE(editor.insertMode());
}

}  // namespace
}  // namespace kestravo
