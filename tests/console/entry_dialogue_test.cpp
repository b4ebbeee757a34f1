/*
 * Scripts keystrokes into a fake port, runs number and text entries of a `Console` on it, and
 * compares the returned value, the screen rows, the cursor, the bells and the exit status with
 * what is expected. The keys are queued before the entry starts, since an entry reads them until
 * it is accepted or the program ends. The final display comes from the console, or from the port
 * once the program has ended. Where the display in the middle of an entry matters, a recording
 * port keeps a screen for each key wait, and the tests find the wait they want by counting keys.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/Console.h"
#include "console/ExitStatus.h"
#include "support/FakePort.h"
#include "support/ConsoleTesting.h"
#include "support/ScreenText.h"

namespace kestravo {
namespace {

using namespace kestravo::testing;

// A fake port that keeps every screen it was shown, so a test can look at
// the display (cursor and shape included) at each key wait of an entry.
class RecordingPort : public FakePort {
public:
    using FakePort::FakePort;
    // The copy is taken before the base class handles the call, so `shown` grows by one with each
    // call. The tests rely on `moments()` growing in step, so that the same index gives a wait's
    // kind and its display.
    void present(const Screen& screen, Moment moment) override {
        shown.push_back(screen);
        FakePort::present(screen, moment);
    }
    // Index 0 is the display before the first key, and index n the display after n keys have been
    // handled. Enter counts as a key too, so on a refusal the next index is the first wait of the
    // new entry.
    std::vector<Screen> shown;
};

// Gives the control code of a capital letter: 'C' is 3, 'G' is 7 and 'T' is 20. A small letter
// would give a code outside the control range.
Key ctrlKey(char letter) { return Key::ch(std::uint8_t(letter - 'A' + 1)); }

// The text as written from column 1 of an empty row: its 80-column rows.
std::vector<std::string> laidOut(const std::string& text) {
    // Cuts every 80 characters and pads the short last piece. A text of 258 characters gives rows
    // of 80, 80, 80 and 18 characters, and an empty text gives no rows at all.
    std::vector<std::string> rows;
    for (std::size_t i = 0; i < text.size(); i += 80) rows.push_back(padded(text.substr(i, 80)));
    return rows;
}

// ---------------------------------------------------------------------------
// The dialogue
// ---------------------------------------------------------------------------

TEST(LineEntry, AcceptedNumberLeavesTheCursorBelowTheEntry) {
    // The prompt starts at column 5, so the row begins with four blanks. Enter moves to column 1
    // of the next row, not back to the column where the prompt began.
    FakePort port;
    port.type("20\r");
    Console console(port);
    console.clear();
    console.locate(10, 5);
    EXPECT_EQ(console.inputNumber("YIELD"), 20.0f);
    EXPECT_EQ(console.screen().rowText(10), padded("    YIELD? 20"));
    EXPECT_EQ(console.screen().rowText(11), kBlankRow);
    EXPECT_EQ(cursorOf(console.screen()), (Cursor{11, 1}));
    EXPECT_EQ(console.screen().cursorShape(), CursorShape::Hidden);
    EXPECT_EQ(port.bells(), 0);
    EXPECT_EQ(port.keysLeft(), 0u);
}

// Enter alone is an accepted entry for a number, with no message and no second prompt.
TEST(LineEntry, EmptyNumberEntryGivesZero) {
    FakePort port;
    port.type("\r");
    Console console(port);
    console.clear();
    EXPECT_EQ(console.inputNumber("N"), 0.0f);
    EXPECT_EQ(console.screen().rowText(1), padded("N? "));
}

// Each case types an entry that must be refused and then a 7 that must be accepted. The 7 is
// needed because the call returns only with an accepted value.
TEST(LineEntry, RefusedNumberEntriesAskAgainBelow) {
    struct Case {
        const char* entry;
        const char* message;  // "" for none
    };
    const Case cases[] = {
        {"abc", ""},
        {"20 KT", ""},
        {"1,2", ""},
        {"1E39", "Overflow"},
        {"1.5%", "Type mismatch"},
        // the form of an entry counts before its value
        {"1e39%", "Type mismatch"},
        {"1e39abc", ""},
        {"1e39 x", ""},
        {"1e39#x", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        FakePort port;
        port.type(std::string(c.entry) + "\r7\r");
        Console console(port);
        console.clear();
        console.locate(10, 1);
        EXPECT_EQ(console.inputNumber("N"), 7.0f);
        const Screen& s = console.screen();
        EXPECT_EQ(s.rowText(10), padded(std::string("N? ") + c.entry));
        EXPECT_EQ(s.rowText(11), kBlankRow);
        // Walks down the rows below the blank one. For "1E39" the message is on row 12, "Redo from
        // start" on 13, the new prompt on 14 and the cursor on 15; without a message each of the
        // last three stands one row higher.
        int row = 12;
        if (*c.message != '\0') {
            EXPECT_EQ(s.rowText(row++), padded(c.message));
        }
        EXPECT_EQ(s.rowText(row++), padded("Redo from start"));
        EXPECT_EQ(s.rowText(row++), padded("N? 7"));
        EXPECT_EQ(cursorOf(s), (Cursor{row, 1}));
    }
}

TEST(LineEntry, TextEntries) {
    struct Case {
        std::string typed;
        std::string result;
        int redos;
    };
    // A comma refuses a bare text entry but is kept inside quotes, and text after a closing quote
    // refuses the entry as well. A refused case carries a second, valid entry so that the call can
    // return.
    const std::vector<Case> cases = {
        {"  q  \r", "q", 0},
        {"\r", "", 0},
        {"1,2\r\"1,2\"\r", "1,2", 1},
        {"\"a\" b\rok\r", "ok", 1},
        {"Wien \xc3\xa9t\xc3\xa9\r", "Wien \xc3\xa9t\xc3\xa9",
         0},  // code page 437 letters come back as UTF-8
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        FakePort port;
        port.type(c.typed);
        Console console(port);
        console.clear();
        EXPECT_EQ(console.inputText("T"), c.result);
        // Each refusal uses three rows: the refused entry, a blank row and "Redo from start". With
        // none the cursor ends on row 2; with one the new prompt is on row 4 and the cursor ends
        // on row 5.
        EXPECT_EQ(console.screen().cursorRow(), 2 + 3 * c.redos);
        if (c.redos > 0) {
            EXPECT_EQ(console.screen().rowText(3), padded("Redo from start"));
        }
    }
}

TEST(LineEntry, PromptOnRow24ScrollsAtEachNewline) {
    FakePort port;
    port.type("x\r1\r");
    Console console(port);
    // Labelled rows make scrolling measurable: the label "row 23" found on row 19 shows that the
    // window moved up four times.
    labelRows(console);
    console.locate(24, 1);
    EXPECT_EQ(console.inputNumber("CHOICE"), 1.0f);
    const Screen& s = console.screen();
    // Four newlines from row 24: after the refused entry, two around "Redo
    // from start", and after the accepted entry.
    EXPECT_EQ(s.rowText(19), padded("row 23"));
    EXPECT_EQ(s.rowText(20), padded("CHOICE? x"));
    EXPECT_EQ(s.rowText(21), kBlankRow);
    EXPECT_EQ(s.rowText(22), padded("Redo from start"));
    EXPECT_EQ(s.rowText(23), padded("CHOICE? 1"));
    EXPECT_EQ(s.rowText(24), kBlankRow);
    EXPECT_EQ(s.rowText(25), kBlankRow);
    EXPECT_EQ(cursorOf(s), (Cursor{24, 1}));
}

TEST(LineEntry, PromptOnRow24ComesBackAtColumnOneOfRow24) {
    RecordingPort port;
    port.type("x\r1\r");
    Console console(port);
    labelRows(console);
    console.locate(24, 1);
    console.inputNumber("CHOICE");
    // The display at the first key wait of the second entry.
    std::vector<const Screen*> starts;
    // An `EntryStart` moment marks the first wait of an entry, including one asked again after a
    // refusal. The pointers into `shown` stay valid because no more screens are recorded while
    // they are used.
    for (std::size_t i = 0; i < port.moments().size(); ++i) {
        if (port.moments()[i] == Moment::EntryStart) starts.push_back(&port.shown[i]);
    }
    // Must be an assertion that stops the test, since the lines below index `starts[1]`.
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[1]->rowText(24), padded("CHOICE? "));
    EXPECT_EQ(starts[1]->rowText(23), padded("Redo from start"));
    // "CHOICE? " fills columns 1 to 8, so the entry begins in column 9.
    EXPECT_EQ(cursorOf(*starts[1]), (Cursor{24, 9}));
}

// ---------------------------------------------------------------------------
// The editor on the screen
// ---------------------------------------------------------------------------

TEST(LineEntry, CursorIsShownOnlyWhileWaitingWithTheShapeOfTheMode) {
    RecordingPort port;
    // Eight keys including Enter, hence eight recorded waits. `shown[3]` follows "abc", `shown[5]`
    // the second Left, `shown[6]` Ins and `shown[7]` the inserted X.
    port.type("abc").key(Key::ext(scan::Left)).key(Key::ext(scan::Left)).key(Key::ext(scan::Ins)).type("X\r");
    Console console(port);
    console.clear();
    EXPECT_EQ(console.inputText("T"), "aXbc");
    ASSERT_EQ(port.shown.size(), 8u);
    EXPECT_EQ(port.moments()[0], Moment::EntryStart);
    EXPECT_EQ(port.moments()[1], Moment::EntryKey);
    EXPECT_EQ(port.shown[0].cursorShape(), CursorShape::Underline);
    EXPECT_EQ(cursorOf(port.shown[0]), (Cursor{1, 4}));
    EXPECT_EQ(port.shown[3].rowText(1), padded("T? abc"));
    EXPECT_EQ(cursorOf(port.shown[3]), (Cursor{1, 7}));
    EXPECT_EQ(cursorOf(port.shown[5]), (Cursor{1, 5}));
    EXPECT_EQ(port.shown[5].cursorShape(), CursorShape::Underline);
    EXPECT_EQ(port.shown[6].cursorShape(), CursorShape::HalfBlock);
    EXPECT_EQ(port.shown[7].rowText(1), padded("T? aXbc"));
    EXPECT_EQ(cursorOf(port.shown[7]), (Cursor{1, 6}));
    EXPECT_EQ(console.screen().cursorShape(), CursorShape::Hidden);
}

TEST(LineEntry, InsertModeIsOffAgainAfterARefusal) {
    RecordingPort port;
    port.key(Key::ext(scan::Ins)).type("x\r");
    port.type("2\r");
    Console console(port);
    console.clear();
    console.inputNumber("N");
    std::vector<CursorShape> atStart;
    for (std::size_t i = 0; i < port.moments().size(); ++i) {
        if (port.moments()[i] == Moment::EntryStart) atStart.push_back(port.shown[i].cursorShape());
    }
    // The first entry switches insert mode on and is then refused. Had the mode carried over, the
    // second shape would be `HalfBlock`.
    EXPECT_EQ(atStart, (std::vector<CursorShape>{CursorShape::Underline, CursorShape::Underline}));
}

TEST(LineEntry, EntryReachingColumn80WrapsOnTheNextCharacter) {
    RecordingPort port;
    // "P? " takes three columns, so 77 characters fill the row exactly.
    const std::string first(77, 'a');
    port.type(first).type("b\r");
    Console console(port);
    console.clear();
    console.locate(10, 1);
    EXPECT_EQ(console.inputText("P"), first + "b");
    // After the 77th character the entry ends in column 80 and the cursor
    // stands past it; the next character goes to row 11.
    const Screen& full = port.shown[77];
    EXPECT_EQ(full.rowText(10), "P? " + first);
    EXPECT_EQ(full.rowText(11), kBlankRow);
    EXPECT_EQ(cursorOf(full), (Cursor{10, 81}));
    EXPECT_EQ(console.screen().rowText(11), padded("b"));
    EXPECT_EQ(cursorOf(console.screen()), (Cursor{12, 1}));
}

// With the row full, the cursor waits past column 80 of row 10. Enter must take it to row 11 only;
// a wrap followed by a separate newline would leave an empty row and end on row 12.
TEST(LineEntry, EntryEndingInColumn80NeedsOneNewline) {
    FakePort port;
    port.type(std::string(77, '9') + "\r");
    Console console(port);
    console.clear();
    console.locate(10, 1);
    console.inputText("P");
    EXPECT_EQ(cursorOf(console.screen()), (Cursor{11, 1}));
}

TEST(LineEntry, PromptEndingInColumn80StartsTheEntryOnTheNextRow) {
    RecordingPort port;
    port.type("5\r");
    Console console(port);
    console.clear();
    console.locate(3, 1);
    // 78 characters and "? " make exactly 80, so the cursor waits at column 81 of row 3 and the
    // first typed character goes to row 4.
    const std::string prompt(78, 'Q');
    EXPECT_EQ(console.inputNumber(prompt), 5.0f);
    EXPECT_EQ(cursorOf(port.shown[0]), (Cursor{3, 81}));
    EXPECT_EQ(console.screen().rowText(3), prompt + "? ");
    EXPECT_EQ(console.screen().rowText(4), padded("5"));
    EXPECT_EQ(cursorOf(console.screen()), (Cursor{5, 1}));
}

TEST(LineEntry, WrappingEntryOnRow24ScrollsAndStaysCorrectWhileEdited) {
    RecordingPort port;
    // 87 characters, so `shown[87]` is the display once all are typed. Home and Del bring the
    // index to 89, and Ins, X and Y to 92, which are the offsets 2 and 5 used below.
    const std::string typed = std::string(77, 'a') + "0123456789";
    port.type(typed);
    port.key(Key::ext(scan::Home)).key(Key::ext(scan::Del));               // one character fewer
    port.key(Key::ext(scan::Ins)).type("XY");                              // two more, inserted
    port.key(Key::ext(scan::End)).key(Key::ch(8)).key(Key::ch(8));         // two fewer at the end
    port.key(Key::ext(scan::Home)).key(Key::ext(scan::Right)).type("\r");  // Enter away from the end
    Console console(port);
    labelRows(console);
    console.locate(24, 1);
    // Del takes one of the 77 letters, X and Y go in front, and the two backspaces (code 8) remove
    // the 9 and the 8.
    const std::string entry = "XY" + std::string(76, 'a') + "01234567";
    EXPECT_EQ(console.inputText("P"), entry);

    // The 78th character scrolled the window once: the entry's first row is 23.
    const Screen& typedIn = port.shown[typed.size()];
    EXPECT_EQ(typedIn.rowText(22), padded("row 23"));
    EXPECT_EQ(typedIn.rowText(23), "P? " + std::string(77, 'a'));
    EXPECT_EQ(typedIn.rowText(24), padded("0123456789"));
    EXPECT_EQ(cursorOf(typedIn), (Cursor{24, 11}));

    // Del at the start pulls the rest back across the row end and blanks the freed cell.
    const Screen& deleted = port.shown[typed.size() + 2];
    EXPECT_EQ(deleted.rowText(23), "P? " + std::string(76, 'a') + "0");
    EXPECT_EQ(deleted.rowText(24), padded("123456789"));
    EXPECT_EQ(cursorOf(deleted), (Cursor{23, 4}));

    // Inserting pushes the rest on, with no further scroll.
    const Screen& inserted = port.shown[typed.size() + 5];
    EXPECT_EQ(inserted.rowText(22), padded("row 23"));
    EXPECT_EQ(inserted.rowText(23), "P? XY" + std::string(75, 'a'));
    EXPECT_EQ(inserted.rowText(24), padded("a0123456789"));
    EXPECT_EQ(cursorOf(inserted), (Cursor{23, 6}));

    // Enter with the cursor on the entry's first row: the newline comes from
    // the entry's last row, and the window scrolls once more.
    const Screen& s = console.screen();
    EXPECT_EQ(s.rowText(21), padded("row 23"));
    EXPECT_EQ(s.rowText(22), "P? XY" + std::string(75, 'a'));
    EXPECT_EQ(s.rowText(23), padded("a01234567"));
    EXPECT_EQ(s.rowText(24), kBlankRow);
    EXPECT_EQ(cursorOf(s), (Cursor{24, 1}));
}

TEST(LineEntry, ErasingAWrappedEntryBlanksEveryCell) {
    FakePort port;
    // The 100 characters cover 77 cells of row 5 and 23 of row 6 before the Esc key (code 27)
    // erases them. The entry is then one row long again, so Enter ends on row 6 and not on row 7.
    port.type(std::string(100, 'z')).key(Key::ch(27)).type("1\r");
    Console console(port);
    console.clear();
    console.locate(5, 1);
    EXPECT_EQ(console.inputNumber("N"), 1.0f);
    EXPECT_EQ(console.screen().rowText(5), padded("N? 1"));
    EXPECT_EQ(console.screen().rowText(6), kBlankRow);
    EXPECT_EQ(cursorOf(console.screen()), (Cursor{6, 1}));
}

TEST(LineEntry, The256thCharacterIsRefusedWithTheBell) {
    FakePort port;
    // 255 characters are the most an entry holds. The y rings the bell and is dropped, while Enter
    // still accepts the full entry.
    const std::string full(255, 'x');
    port.type(full + "y\r");
    Console console(port);
    console.clear();
    console.locate(2, 1);
    EXPECT_EQ(console.inputText("P"), full);
    EXPECT_EQ(port.bells(), 1);
    // Prompt and entry make 258 characters, so they cover rows 2 to 5 and the cursor ends on row
    // 6.
    const std::string shown = "P? " + full;
    const std::vector<std::string> rows = laidOut(shown);
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(console.screen().rowText(2 + int(i)), rows[i]);
    EXPECT_EQ(cursorOf(console.screen()), (Cursor{2 + int(rows.size()), 1}));
}

TEST(LineEntry, BellKeysRingAndEnterNothing) {
    FakePort port;
    port.type("4")
        .key(Key::ext(scan::Up))
        .key(Key::refused())
        .key(ctrlKey('G'))
        .key(Key::ext(scan::F1))
        .type("\r");
    Console console(port);
    console.clear();
    EXPECT_EQ(console.inputNumber("N"), 4.0f);
    // Four keys stand between the 4 and Enter, but the expected total is three bells. None of the
    // four changes the entry.
    EXPECT_EQ(port.bells(), 3);
    EXPECT_EQ(console.screen().rowText(1), padded("N? 4"));
}

TEST(LineEntry, CtrlTSwitchesTheKeyLabelsAtOnce) {
    RecordingPort port;
    port.type("1").key(ctrlKey('T')).type("\r");
    Console console(port);
    console.clear();
    EXPECT_EQ(console.inputNumber("N"), 1.0f);
    std::string labels;
    // Ten slots of eight columns fill the 80 columns of row 25. Each holds the key's number
    // followed by blanks.
    for (int key = 1; key <= 10; ++key) {
        std::string slot = std::to_string(key);
        slot.resize(8, ' ');
        labels += slot;
    }
    EXPECT_EQ(port.shown[1].rowText(25), kBlankRow);
    EXPECT_EQ(port.shown[2].rowText(25), labels);  // the wait right after Ctrl+T
    EXPECT_TRUE(console.keyLabelsOn());
    EXPECT_EQ(console.screen().rowText(1), padded("N? 1"));

    // The label setting outlasts the entry that changed it, so a second Ctrl+T in a new entry on
    // the same console switches the labels off.
    port.key(ctrlKey('T')).type("\r");
    console.inputNumber("N");
    EXPECT_FALSE(console.keyLabelsOn());
    EXPECT_EQ(console.screen().rowText(25), kBlankRow);
}

// ---------------------------------------------------------------------------
// Break and the end of redirected input
// ---------------------------------------------------------------------------

TEST(LineEntry, BreakKeysEndTheProgramAfterAKey) {
    for (const Key breakKey : {ctrlKey('C'), Key::brk()}) {
        SCOPED_TRACE(int(breakKey.kind));
        FakePort port;
        // Left moves the cursor back onto the 2, so the test also shows that "*Break*" is written
        // after the end of the entry and not at the cursor.
        port.type("12").key(Key::ext(scan::Left)).key(breakKey);
        port.type("a");  // typed ahead: dropped
        port.idle();
        port.type("cd");  // "c" ends the final wait
        Console console(port);
        console.clear();
        console.locate(10, 1);
        EXPECT_EQ(exitStatusOf([&] { console.inputNumber("N"); }), kExitOk);
        const Screen& s = port.screen();
        EXPECT_EQ(s.rowText(10), padded("N? 12*Break*"));
        EXPECT_EQ(s.rowText(11), padded("Hit any key to return to system"));
        EXPECT_EQ(cursorOf(s), (Cursor{12, 1}));
        EXPECT_EQ(port.exitStatus(), kExitOk);
        EXPECT_EQ(port.discards(), 2);
        EXPECT_EQ(port.pausesMs(), std::vector<int>{Console::kFinalPauseMs});
        // Of the keys queued after `idle()`, the "c" is used up by the final wait and the "d" is
        // left, so neither discard removed them.
        EXPECT_EQ(port.keysLeft(), 1u);
    }
}

TEST(LineEntry, BreakAfterAnEntryEndingInColumn80WritesOnTheNextRow) {
    FakePort port;
    port.type(std::string(77, 'w')).key(ctrlKey('C')).idle().type("k");
    Console console(port);
    console.clear();
    console.setKeyLabels(true);
    // "*Break*" goes to row 24 because row 23 is full. The newline after it and the one after the
    // final message each scroll the window, which takes the entry from row 23 to row 21.
    console.locate(23, 1);
    EXPECT_EQ(exitStatusOf([&] { console.inputText("P"); }), kExitOk);
    const Screen& s = port.screen();
    EXPECT_EQ(s.rowText(21), "P? " + std::string(77, 'w'));
    EXPECT_EQ(s.rowText(22), padded("*Break*"));
    EXPECT_EQ(s.rowText(23), padded("Hit any key to return to system"));
    EXPECT_EQ(s.rowText(24), kBlankRow);
    EXPECT_EQ(s.rowText(25), kBlankRow);  // the program's end takes the labels away
}

TEST(LineEntry, EndOfRedirectedInputIsAFatalError) {
    // `true` makes the port act as redirected input: running out of keys ends the program instead
    // of waiting. The entry "12" has no Enter and is never accepted.
    FakePort port(true);
    port.type("12");
    Console console(port);
    console.clear();
    console.locate(10, 1);
    EXPECT_EQ(exitStatusOf([&] { console.inputNumber("N"); }), kExitFailure);
    const Screen& s = port.screen();
    EXPECT_EQ(s.rowText(10), padded("N? 12"));
    // `rfind` with position 0 can match only at the start of the row, so this compares the
    // beginning of the message and leaves the address after it open.
    EXPECT_EQ(s.rowText(11).rfind("Input past end of file in module KESTRAVO at address ", 0), 0u)
        << s.rowText(11);
    EXPECT_EQ(s.rowText(12), kBlankRow);
    EXPECT_EQ(s.rowText(13), kBlankRow);
    EXPECT_EQ(port.exitStatus(), kExitFailure);
    // Unlike a break, this end makes no final pause.
    EXPECT_TRUE(port.pausesMs().empty());
}

TEST(LineEntry, EndOfInputWithKeyLabelsOnLeavesRowTwentyFiveBlank) {
    FakePort port(true);
    // The literal is in two pieces because a hex escape takes in every hex digit that follows:
    // written together, the digits 234 would become part of the escape instead of typed
    // characters.
    port.type(
        " 1\x14"
        "234");  // Ctrl+T switches the key labels on mid-entry
    Console console(port);
    console.clear();
    console.locate(10, 1);
    EXPECT_EQ(exitStatusOf([&] { console.inputNumber("N"); }), kExitFailure);
    EXPECT_FALSE(console.keyLabelsOn());
    EXPECT_EQ(port.screen().rowText(11).rfind("Input past end of file", 0), 0u);
    EXPECT_EQ(port.screen().rowText(25), kBlankRow);
}

TEST(LineEntry, RedirectedInputEndsEntriesAtCarriageReturnAndSkipsLineFeeds) {
    FakePort port(true);
    // The line feed after the first carriage return comes at the start of the second entry and
    // must not become part of it, or "20" would not read as a number.
    port.type("x\r\n20\r\n");
    Console console(port);
    console.clear();
    EXPECT_EQ(console.inputNumber("N"), 20.0f);
    EXPECT_EQ(console.screen().rowText(1), padded("N? x"));
    EXPECT_EQ(console.screen().rowText(4), padded("N? 20"));
    EXPECT_EQ(port.keysLeft(), 1u);  // the last line feed belongs to the next entry
}

}  // namespace
}  // namespace kestravo
