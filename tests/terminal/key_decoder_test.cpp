/*
 * Feeds byte strings with made-up arrival times to a KeyDecoder and compares the keys that come
 * out; no real clock or terminal takes part. Most tests are tables: expectCases decodes bytes that
 * arrive together, and keysOfReads plays reads at different times, both asking once more at 1000
 * ms so that whatever a timeout decides is included. The timing tests call feed, next and deadline
 * directly to check the exact millisecond of a decision. Decoder settings such as an owed cursor
 * report or a console keymap have to be made before the bytes are fed.
 */
#include "terminal/KeyDecoder.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "console/Cp437.h"
#include "support/ConsoleKeymaps.h"
#include "support/KeyTesting.h"

namespace kestravo {

namespace {

using namespace std::string_literals;
using std::chrono::milliseconds;
using testing::decode;
using testing::drain;
using testing::Keys;

constexpr milliseconds ms(int n) { return milliseconds(n); }

// The cast to an unsigned byte keeps characters above 127 from turning negative on the way to the
// key code.
Key ch(char c) { return Key::ch(std::uint8_t(c)); }
// The codes are the PC's extended key codes: F1 to F10 are 59 to 68, with Shift 84 to 93, with
// Ctrl 94 to 103 and with Alt 104 to 113.
Key ext(int code) { return Key::ext(std::uint8_t(code)); }

// `keys` is the complete result in order, so an extra key fails a case just as a missing one does.
struct Case {
    const char* what;
    std::string bytes;
    Keys keys;
};

// decode gets a new default decoder for each case, so nothing held or owed in one case can reach
// the next.
void expectCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) EXPECT_EQ(decode(c.bytes), c.keys) << c.what;
}

// ---------------------------------------------------------------------------

TEST(KeyDecoderCharacters, ControlAndPrintableBytes) {
    // clang-format off
    expectCases({
        {"printable", "aZ5 ~", {ch('a'), ch('Z'), ch('5'), ch(' '), ch('~')}},
        {"Enter", "\r", {ch(13)}},
        {"line feed stays Ctrl+J", "\n", {ch(10)}},
        {"Backspace as DEL", "\x7F", {ch(8)}},
        {"Backspace as BS", "\b", {ch(8)}},
        {"Tab", "\t", {ch(9)}},
        {"Ctrl+A, Ctrl+C, Ctrl+Z", "\x01\x03\x1A", {ch(1), ch(3), ch(26)}},
        {"Ctrl+\\ stands in for Ctrl+Break", "\x1C", {Key::brk()}},
        {"Ctrl+] and Ctrl+_", "\x1D\x1F", {ch(29), ch(31)}},
        {"Ctrl+@ as the PC's Ctrl+2", "\0"s, {ext(3)}},
    });
    // clang-format on
}

// The numbers in the F5 to F12 strings have gaps (15, then 17; 21, then 23), while the key codes
// 63 to 68 run on without one, so the codes can't be computed from the numbers by one fixed
// offset.
TEST(KeyDecoderSequences, XtermAndVte) {
    // clang-format off
    expectCases({
        {"arrows", "\x1B[A\x1B[B\x1B[C\x1B[D", {ext(scan::Up), ext(scan::Down), ext(scan::Right), ext(scan::Left)}},
        {"arrows, application mode", "\x1BOA\x1BOB\x1BOC\x1BOD",
         {ext(scan::Up), ext(scan::Down), ext(scan::Right), ext(scan::Left)}},
        {"Home/End", "\x1B[H\x1B[F\x1BOH\x1BOF", {ext(scan::Home), ext(scan::End), ext(scan::Home), ext(scan::End)}},
        {"Ins Del PgUp PgDn", "\x1B[2~\x1B[3~\x1B[5~\x1B[6~",
         {ext(scan::Ins), ext(scan::Del), ext(scan::PgUp), ext(scan::PgDn)}},
        {"F1-F4", "\x1BOP\x1BOQ\x1BOR\x1BOS", {ext(59), ext(60), ext(61), ext(62)}},
        {"F5-F12", "\x1B[15~\x1B[17~\x1B[18~\x1B[19~\x1B[20~\x1B[21~\x1B[23~\x1B[24~",
         {ext(63), ext(64), ext(65), ext(66), ext(67), ext(68), ext(scan::F11), ext(scan::F12)}},
        {"Ctrl+Left/Right", "\x1B[1;5D\x1B[1;5C", {ext(scan::CtrlLeft), ext(scan::CtrlRight)}},
        {"Ctrl+Home/End", "\x1B[1;5H\x1B[1;5F", {ext(scan::CtrlHome), ext(scan::CtrlEnd)}},
        {"Ctrl+PgUp/PgDn", "\x1B[5;5~\x1B[6;5~", {ext(scan::CtrlPgUp), ext(scan::CtrlPgDn)}},
        {"Shift+Tab", "\x1B[Z", {ext(scan::ShiftTab)}},
    });
    // clang-format on
}

// The final byte and the parameters have to be looked at together: ESC [ 4 ~ is End but ESC [ 4 h
// is Insert, ESC [ J is Ctrl+End but ESC [ 2 J is Home, and ESC [ P is Delete although ESC [ 1 ; 2
// P is Shift+F1.
TEST(KeyDecoderSequences, TmuxScreenLinuxConsoleRxvtSt) {
    // clang-format off
    expectCases({
        {"tmux/screen Home/End", "\x1B[1~\x1B[4~", {ext(scan::Home), ext(scan::End)}},
        {"rxvt Home/End", "\x1B[7~\x1B[8~", {ext(scan::Home), ext(scan::End)}},
        {"rxvt F1-F4", "\x1B[11~\x1B[12~\x1B[13~\x1B[14~", {ext(59), ext(60), ext(61), ext(62)}},
        {"rxvt Ctrl+Right/Left", "\x1BOc\x1BOd", {ext(scan::CtrlRight), ext(scan::CtrlLeft)}},
        {"rxvt Ctrl+Up/Down", "\x1BOa\x1BOb", {ext(141), ext(145)}},
        {"rxvt Ctrl+Home/End", "\x1B[7^\x1B[8^", {ext(scan::CtrlHome), ext(scan::CtrlEnd)}},
        {"rxvt Ctrl+PgUp/PgDn", "\x1B[5^\x1B[6^", {ext(scan::CtrlPgUp), ext(scan::CtrlPgDn)}},
        {"rxvt Shift+arrows and Shift+Ins", "\x1B[a\x1B[d\x1B[2$", {ext(scan::Up), ext(scan::Left), ext(scan::Ins)}},
        {"rxvt Shift+F3, Shift+F10", "\x1B[25~\x1B[34~", {ext(86), ext(93)}},
        {"Linux console F1-F5", "\x1B[[A\x1B[[B\x1B[[C\x1B[[D\x1B[[E", {ext(59), ext(60), ext(61), ext(62), ext(63)}},
        {"Linux console Shift+Tab", "\x1B\t", {ext(scan::ShiftTab)}},
        {"st Delete, Insert, Ctrl+End", "\x1B[P\x1B[4h\x1B[J", {ext(scan::Del), ext(scan::Ins), ext(scan::CtrlEnd)}},
        // Shift with an editing key is the plain key; Ctrl+Ins and Ctrl+Del are 146 and 147.
        {"st Shift+Home, Shift+End, Shift+Del", "\x1B[2J\x1B[K\x1B[2K",
         {ext(scan::Home), ext(scan::End), ext(scan::Del)}},
        {"st Ctrl+Ins, Ctrl+Del", "\x1B[L\x1B[M", {ext(146), ext(147)}},
        {"keypad mode Enter, 0, +", "\x1BOM\x1BOp\x1BOk", {ch(13), ch('0'), ch('+')}},
    });
    // clang-format on
}

// The modifier parameter is 1 plus a sum of bits: Shift 1, Alt 2, Ctrl 4, Meta 8. So 5 is Ctrl, 6
// is Ctrl+Shift, 7 is Ctrl+Alt and 9 is Meta. The PC has one code per key and modifier, so
// combinations need an order of precedence: Alt before Ctrl before Shift.
TEST(KeyDecoderSequences, ModifierParameters) {
    // clang-format off
    expectCases({
        {"Shift+arrow is the arrow", "\x1B[1;2A", {ext(scan::Up)}},
        {"Shift+End is End", "\x1B[1;2F", {ext(scan::End)}},
        {"Alt+Left", "\x1B[1;3D", {ext(155)}},
        {"older form CSI 5D", "\x1B[5D\x1B[5C", {ext(scan::CtrlLeft), ext(scan::CtrlRight)}},
        {"Ctrl+Shift: Ctrl wins", "\x1B[1;6C", {ext(scan::CtrlRight)}},
        {"Ctrl+Alt: Alt wins", "\x1B[1;7C", {ext(157)}},
        {"Meta counts as Alt", "\x1B[1;9A", {ext(152)}},
        {"Shift/Ctrl/Alt+F1", "\x1B[1;2P\x1B[1;5P\x1B[1;3P", {ext(84), ext(94), ext(104)}},
        {"SS3 with modifier", "\x1BO5P\x1BO1;5Q", {ext(94), ext(95)}},
        {"Shift/Ctrl+F5", "\x1B[15;2~\x1B[15;5~", {ext(88), ext(98)}},
        {"Ctrl+F11, Alt+F12", "\x1B[23;5~\x1B[24;3~", {ext(137), ext(140)}},
        {"Ctrl+Ins, Ctrl+Del", "\x1B[2;5~\x1B[3;5~", {ext(146), ext(147)}},
        {"Alt prefix before a sequence", "\x1B\x1B[A\x1B\x1B[5~", {ext(152), ext(153)}},
    });
    // clang-format on
}

// Letters give the scan code of their place on the keyboard (P is 25, A is 30), so upper and lower
// case agree. Some literals are split, as in "\x1B" "a", because a hex escape takes in every hex
// digit that follows it.
TEST(KeyDecoderSequences, AltWithMainKeys) {
    // clang-format off
    expectCases({
        {"top letter row", "\x1Bq\x1Bp", {ext(scan::AltQ), ext(25)}},
        {"middle letter row", "\x1B" "a\x1Bl", {ext(30), ext(38)}},
        {"bottom letter row", "\x1Bz\x1Bm", {ext(44), ext(scan::AltM)}},
        {"upper case is the same key", "\x1BQ\x1BM", {ext(scan::AltQ), ext(scan::AltM)}},
        {"digits", "\x1B" "1\x1B" "0", {ext(120), ext(129)}},
        {"Alt+Backspace, Alt+Enter", "\x1B\x7F\x1B\r", {ext(14), ext(28)}},
        {"no Alt code: Esc, then the key", "\x1B\x01", {ch(27), ch(1)}},
    });
    // clang-format on
}

// Unknown or broken sequences go, and nothing typed after them.
TEST(KeyDecoderSequences, UnknownSequencesAreDroppedWhole) {
    // clang-format off
    expectCases({
        {"paste marker", "\x1B[200~x", {ch('x')}},
        {"private parameters", "\x1B[?1;2ca", {ch('a')}},
        {"position report", "\x1B[12;40Rb", {ch('b')}},
        {"three parameters", "\x1B[27;5;99~c", {ch('c')}},
        {"intermediate byte", "\x1B[1 qd", {ch('d')}},
        {"unknown SS3", "\x1BOze", {ch('e')}},
        {"unknown numbered key", "\x1B[99~\x1B[A", {ext(scan::Up)}},
        {"unknown Linux form", "\x1B[[Zf", {ch('f')}},
        {"control byte inside", "\x1B[1\r", {ch(13)}},
        {"control byte after the introducer", "\x1BO\r", {ext(24), ch(13)}},
        {"modifier out of range", "\x1B[1;99Ag", {ch('g')}},
        {"ESC inside a sequence", "\x1B[1\x1B[B", {ext(scan::Down)}},
    });
    // clang-format on
}

// On the Linux console the same strings mean what the console's keymap says.
TEST(KeyDecoderConsoleKeymap, FunctionKeysDecodeByTheKeymapsStrings) {
    namespace map = testing::console_keymap;
    struct KeymapCase {
        const char* keymap;
        std::optional<testing::StubKeymap> kernel;  // none: not a Linux console
        std::string bytes;
        Keys keys;
    };
    // clang-format off
    const std::vector<KeymapCase> cases = {
        {"default", map::kernelDefault(), "\x1B[25~\x1B[26~", {ext(84), ext(85)}},          // Shift+F1, F2
        {"default", map::kernelDefault(), "\x1B[28~\x1B[34~", {ext(86), ext(91)}},          // Shift+F3, F8
        {"default", map::kernelDefault(), "\x1B[[A\x1B[[E\x1B[17~", {ext(59), ext(63), ext(64)}},
        {"default", map::kernelDefault(), "\x1B[23~\x1B[24~", {ext(133), ext(134)}},        // F11, F12
        {"default", map::kernelDefault(), "\x1B[1~\x1B[3~\x1B[6~", {ext(scan::Home), ext(scan::Del), ext(scan::PgDn)}},
        {"default", map::kernelDefault(), "\x1B[A\x1B\t", {ext(scan::Up), ext(scan::ShiftTab)}},
        {"Shift+F1 is F11", map::shiftF1IsF11(), "\x1B[23~\x1B[24~", {ext(133), ext(134)}},
        {"Shift+F1 is F11", map::shiftF1IsF11(), "\x1B[25~\x1B[34~", {ext(86), ext(93)}},   // Shift+F3, F10
        {"none", std::nullopt, "\x1B[25~\x1B[34~", {ext(86), ext(93)}},
    };
    // clang-format on
    for (const KeymapCase& c : cases) {
        KeyDecoder decoder;
        // Without a kernel keymap the decoder keeps its built-in meanings. The same ESC [ 25 ~ is
        // then Shift+F3 (86), where the default console keymap makes it Shift+F1 (84).
        if (c.kernel) decoder.useSequenceKeys(consoleKeys(*c.kernel));
        EXPECT_EQ(decode(c.bytes, decoder), c.keys) << c.keymap << " keymap";
    }
}

// Three sequences stand directly between plain characters, so finding the end of one a byte too
// early or too late would spoil its neighbour as well.
TEST(KeyDecoderOrder, KeysTypedTogetherKeepTheirOrder) {
    EXPECT_EQ(decode("ab\x1B[Dc\x1BOP\r\x1B[3~"),
              (Keys{ch('a'), ch('b'), ext(scan::Left), ch('c'), ext(59), ch(13), ext(scan::Del)}));
}

// Bytes read at the given times, and the keys they give, those the timeout
// decides included.
struct Read {
    // Arrival time in milliseconds from the case's start. The reads of a case go in rising order
    // and leave enough room before 1000 ms for the timeouts to run out.
    int atMs;
    std::string bytes;
};
struct ReadsCase {
    const char* what;
    std::vector<Read> reads;
    Keys keys;
};
// Takes the decoder by reference, so that a test can set it up beforehand and ask it about its
// state afterwards.
Keys keysOfReads(KeyDecoder& decoder, const std::vector<Read>& reads) {
    Keys keys;
    for (const Read& read : reads) {
        decoder.feed(read.bytes, ms(read.atMs));
        // Draining right after each read means a key given out too early can't be taken back by a
        // later piece.
        for (Key key : drain(decoder, ms(read.atMs))) keys.push_back(key);
    }
    for (Key key : drain(decoder, ms(1000))) keys.push_back(key);
    return keys;
}

// A late answer to the start's cursor position query: ESC [ 1 ; 5 R is also
// Ctrl+F3, so only while an answer is owed is one such sequence dropped.
TEST(KeyDecoderCursorReport, AnOwedAnswerIsDroppedOnce) {
    // No keys means that the answer was swallowed whole. The pauses of 150 to 300 ms are longer
    // than the 50 ms after which a lone ESC is otherwise the Esc key, so these cases also show
    // that an owed answer makes the decoder wait longer.
    const std::vector<ReadsCase> cases = {
        {"answer that looks like Ctrl+F3", {{0, "\x1B[1;5R"}}, {}},
        {"answer from a lower row", {{0, "\x1B[24;1R"}}, {}},
        {"keys around the answer", {{0, "a\x1B[1;5Rb"}}, {ch('a'), ch('b')}},
        {"answer split across reads", {{0, "\x1B[1;"}, {10, "5R"}}, {}},
        {"only the first one: a later Ctrl+F3 is a key", {{0, "\x1B[1;5R"}, {100, "\x1B[1;5R"}}, {ext(96)}},
        {"other keys are not an answer", {{0, "\x1B[1;5D\x1B[R"}}, {ext(scan::CtrlLeft), ext(61)}},
        {"empty numbers (row 1, column 1)", {{0, "\x1B[;R"}}, {}},
        {"pieces with pauses between them", {{0, "\x1B[24"}, {150, ";1R"}}, {}},
        {"Esc alone, then the rest", {{0, "\x1B"}, {200, "[1;1R"}}, {}},
        {"three pieces", {{0, "\x1B[2"}, {300, "4;"}, {600, "1R"}}, {}},
        {"a start never finished is decided as keys", {{0, "\x1B"}}, {ch(27)}},
        {"a key cuts a start short: the start is dropped", {{0, "\x1B[2"}, {100, "x"}}, {ch('x')}},
    };
    for (const ReadsCase& c : cases) {
        KeyDecoder decoder;
        decoder.expectCursorReport();
        EXPECT_EQ(keysOfReads(decoder, c.reads), c.keys) << c.what;
    }
    // The counterpart of the first case: the same bytes, with no answer owed, have to stay a key.
    EXPECT_EQ(decode("\x1B[1;5R"), Keys{ext(96)}) << "no answer owed: Ctrl+F3";
}

TEST(KeyDecoderCursorReport, AStartIsHeldForTheRestOfTheAnswer) {
    KeyDecoder decoder;
    decoder.expectCursorReport();
    decoder.feed("\x1B[2", ms(0));
    // The piece arrived at 0, so the deadline is the gap itself.
    EXPECT_EQ(decoder.deadline(), KeyDecoder::kAnswerPieceGap);
    EXPECT_EQ(decoder.next(KeyDecoder::kAnswerPieceGap - ms(1)), Key::none());
    // The rest arrives one millisecond before the deadline, the last moment at which it still
    // belongs to the held start.
    decoder.feed("4;1R", KeyDecoder::kAnswerPieceGap - ms(1));
    EXPECT_EQ(decoder.next(KeyDecoder::kAnswerPieceGap), Key::none());
    // The complete answer settles the debt and leaves nothing held. A flag left set would swallow
    // a later Ctrl+F3.
    EXPECT_FALSE(decoder.cursorReportOwed());
    EXPECT_EQ(decoder.deadline(), std::nullopt);
}

// A terminal that answered may answer again: the same answer, starting to
// arrive within the time given, is dropped; anything else is a key.
TEST(KeyDecoderCursorReport, ARepeatedAnswerIsDroppedWhileItMayStillCome) {
    struct RepeatCase {
        const char* what;
        int atMs;
        std::string bytes;
        Keys keys;
    };
    // Dropping one repetition uses up the allowance, so the second of two equal answers is Ctrl+F3
    // (96). An answer with other numbers is never taken for the repetition: 1;2 is Shift+F3 (86).
    const std::vector<RepeatCase> cases = {
        {"the same answer, in time", 50, "\x1B[1;5R", {}},
        {"the same answer twice, in time: only once", 50, "\x1B[1;5R\x1B[1;5R", {ext(96)}},
        {"the same answer, too late: Ctrl+F3", 250, "\x1B[1;5R", {ext(96)}},
        {"another answer: Shift+F3", 50, "\x1B[1;2R", {ext(86)}},
    };
    for (const RepeatCase& c : cases) {
        KeyDecoder decoder;
        // The repetition may start to arrive for 200 ms, so a read at 50 is in time and one at 250
        // is not.
        decoder.expectRepeatedReport(CursorReport{1, 5, 6}, ms(200));
        decoder.feed(c.bytes, ms(c.atMs));
        // The only drain comes at 1000 ms, long after the allowance has run out. That the reads at
        // 50 ms are still dropped shows that the arrival time counts, not the time of asking.
        EXPECT_EQ(drain(decoder, ms(1000)), c.keys) << c.what;
    }
}

// A control string (DCS) is the terminal speaking, never keys, whenever it
// comes: the answer to the cursor shape request in every form terminals and
// links give it, and a lone ESC P, which takes at most the keys typed within
// the pause that ends it.
TEST(KeyDecoderControlStrings, AreDroppedToTheirEnd) {
    // The times in the table are built from the decoder's own constant, so the cases stay just
    // inside or just outside the gap when it changes.
    const milliseconds gap = KeyDecoder::kAnswerPieceGap;
    const int g = int(gap.count());
    // Far longer than a shape answer, to show that a string is dropped to its end whatever its
    // length.
    const std::string longBody(10000, 'x');
    // clang-format off
    const std::vector<ReadsCase> cases = {
        {"ended by ESC \\", {{0, "\x1BP1$r2 q\x1B\\"}}, {}},
        {"keys around it", {{0, "a\x1BP1$r4 q\x1B\\b"}}, {ch('a'), ch('b')}},
        {"ended by BEL", {{0, "\x1BP1$r2 q\ab"}}, {ch('b')}},
        {"8-bit DCS and ST", {{0, "\x90" "1$r2 q\x9C" "b"}}, {ch('b')}},
        {"8-bit DCS, ESC \\", {{0, "\x90" "1$r2 q\x1B\\b"}}, {ch('b')}},
        {"DCS and ST as UTF-8", {{0, "\xC2\x90" "1$r2 q\xC2\x9C" "b"}}, {ch('b')}},
        {"twice", {{0, "\x1BP1$r2 q\x1B\\\x1BP1$r2 q\x1B\\" "b"}}, {ch('b')}},
        {"refused request", {{0, "\x1BP0$r\x1B\\" "b"}}, {ch('b')}},
        {"in pieces, pauses shorter than the gap", {{0, "\x1BP1$"}, {g - 10, "r2 q"}, {2 * g - 20, "\x1B\\" "b"}}, {ch('b')}},
        {"cut between ESC and \\", {{0, "\x1BP1$r2 q\x1B"}, {g - 10, "\\b"}}, {ch('b')}},
        {"cut between 0xC2 and 0x9C", {{0, "\xC2\x90" "1$r2 q\xC2"}, {g - 10, "\x9C" "b"}}, {ch('b')}},
        {"very long", {{0, "\x1BP1$r" + longBody + "\x1B\\" "b"}}, {ch('b')}},
        {"very long, in pieces", {{0, "\x1BP1$r" + longBody}, {10, longBody}, {20, "\x1B\\" "b"}}, {ch('b')}},
        {"unterminated: the next key after the pause", {{0, "\x1BP1$r2 q"}, {g, "b"}}, {ch('b')}},
        {"a lone ESC P, then a key after the pause", {{0, "\x1BP"}, {g + 100, "b"}}, {ch('b')}},
        {"keys within the pause are the string's", {{0, "\x1BP"}, {100, "b"}, {100 + g, "c"}}, {ch('c')}},
        {"a held ESC is the string's once the pause passes", {{0, "\x1BP1$r2 q\x1B"}, {g + 10, "b"}}, {ch('b')}},
        {"an ESC that starts a key ends it", {{0, "\x1BP1$r2 q\x1B[Ab"}}, {ext(scan::Up), ch('b')}},
        {"an ESC that starts a position report ends it", {{0, "\x1BP1$r2 q\x1B[5;1R"}}, {}},
        {"CAN cancels it", {{0, "\x1BP1$r\x18" "b"}}, {ch('b')}},
        {"SUB cancels it", {{0, "\x1BP1$r\x1A" "b"}}, {ch('b')}},
        {"after the owed position", {{0, "\x1B[5;1R"}, {100, "\x1BP1$r2 q\x1B\\" "b"}}, {ch('b')}},
    };
    // A pause between its ESC and the rest: the ESC is held for an owed
    // answer; otherwise it is the Esc key once the Esc timeout passes.
    KeyDecoder owed;
    // The rest comes 10 ms before the gap runs out. The held ESC then turns out to start a control
    // string and not the owed position, which follows and has to be dropped as well, leaving only
    // the b.
    owed.expectCursorReport();
    EXPECT_EQ(keysOfReads(owed, {{0, "\x1B"}, {g - 10, "P1$r2 q\x1B\\\x1B[1;1R" "b"}}), Keys{ch('b')});
    // clang-format on
    for (const bool owed : {false, true}) {
        // Each case runs with and without an owed position. The debt changes how long an ESC is
        // held, but must not change the keys.
        for (const ReadsCase& c : cases) {
            KeyDecoder decoder;
            if (owed) decoder.expectCursorReport();
            EXPECT_EQ(keysOfReads(decoder, c.reads), c.keys) << c.what << (owed ? ", position owed" : "");
            // A decoder still inside a string would take the next keys typed for the string's
            // body.
            EXPECT_FALSE(decoder.insideString()) << c.what;
        }
    }
    // Alt+P is ESC p; ESC P is no key.
    EXPECT_EQ(decode("\x1BPq"), Keys{});
    // The case of the letter matters here, unlike for Alt+Q and Alt+M, because ESC with a capital
    // P is the string introducer.
    EXPECT_EQ(decode("\x1Bp"), Keys{ext(25)});
}

TEST(KeyDecoderControlStrings, The8BitIntroducerOnlyWhereItIsNoCharacter) {
    // Latin-1: 0x90 is a C1 control. A charset where it is a character
    // (KOI8-R's ░) types it.
    std::array<std::int16_t, 256> latin1{};
    // The tables give the code page 437 byte for each input byte, or -1 where there is no
    // character. Only the entry for 0x90 differs between the two, so it alone decides the
    // different outcomes.
    std::array<std::int16_t, 256> koi8{};
    for (int b = 0; b < 256; ++b) {
        latin1[std::size_t(b)] = koi8[std::size_t(b)] = b < 0x80 ? std::int16_t(b) : std::int16_t(-1);
    }
    // clang-format off
    koi8[0x90] = 0xB0;
    // 0x90 has no character here, so it opens a string, 0x9C closes it, and only the b is left.
    EXPECT_EQ(decode("\x90" "1$r2 q\x9C" "b", KeyDecoder(InputCharset::singleByte(latin1))), Keys{ch('b')});
    // With a character assigned, the same byte is typed as 0xB0 and the b after it is not
    // swallowed.
    EXPECT_EQ(decode("\x90" "b", KeyDecoder(InputCharset::singleByte(koi8))), (Keys{Key::ch(0xB0), ch('b')}));
    // Redirected input has no strings: every byte is a key.
    EXPECT_EQ(decode("\x1BPq", KeyDecoder(InputCharset::utf8Charset(), false)), (Keys{ch(27), ch('P'), ch('q')}));
    // clang-format on
}

// A shape counts only once its string has properly ended: one cut short by a pause or by CAN
// reports nothing, even though its number was already complete. Of two finished answers the later
// one counts.
TEST(KeyDecoderControlStrings, AShapeAnswerReportsItsShapeOnce) {
    struct ShapeCase {
        const char* what;
        std::vector<Read> reads;
        std::optional<int> shape;
    };
    // clang-format off
    const std::vector<ShapeCase> cases = {
        {"ST", {{0, "\x1BP1$r4 q\x1B\\"}}, 4},
        {"BEL", {{0, "\x1BP1$r6 q\a"}}, 6},
        {"8-bit", {{0, "\x90" "0$r2 q\x9C"}}, 2},
        {"in pieces", {{0, "\x1BP1"}, {300, "$r3 q"}, {600, "\x1B\\"}}, 3},
        {"the last of two", {{0, "\x1BP1$r4 q\x1B\\\x1BP1$r2 q\x1B\\"}}, 2},
        {"refused", {{0, "\x1BP0$r\x1B\\"}}, std::nullopt},
        {"cut by a pause", {{0, "\x1BP1$r4 q"}, {600, "\x1BP0$r\x1B\\"}}, std::nullopt},
        {"cut by CAN", {{0, "\x1BP1$r4 q\x18"}}, std::nullopt},
        {"a longer string that starts the same", {{0, "\x1BP1$r4 q" + std::string(100, ' ') + "\x1B\\"}}, std::nullopt},
        {"another string", {{0, "\x1BP>|xterm(379)\x1B\\"}}, std::nullopt},
    };
    // clang-format on
    for (const ShapeCase& c : cases) {
        KeyDecoder decoder;
        // Plays the reads first, since only then is there a shape to take; the strings themselves
        // must not give any key.
        EXPECT_EQ(keysOfReads(decoder, c.reads), Keys{}) << c.what;
        EXPECT_EQ(decoder.takeReportedShape(), c.shape) << c.what;
        // Taking the shape clears it, so a caller can't act on the same answer twice.
        EXPECT_EQ(decoder.takeReportedShape(), std::nullopt) << c.what << ": only once";
    }
}

TEST(KeyDecoderControlStrings, OnlyAHeldTerminatorHasADeadline) {
    KeyDecoder decoder;
    decoder.feed("\x1BP1$r2 q", ms(0));
    EXPECT_EQ(decoder.next(ms(0)), Key::none());
    EXPECT_TRUE(decoder.insideString());
    EXPECT_EQ(decoder.deadline(), std::nullopt) << "nothing to decide: the next byte's time tells";
    decoder.feed("\x1B", ms(100));
    EXPECT_EQ(decoder.next(ms(100)), Key::none());
    // Counted from the arrival of the ESC at 100, not from the start of the string at 0.
    EXPECT_EQ(decoder.deadline(), ms(100) + KeyDecoder::kAnswerPieceGap);
    // At the deadline the ESC goes with the string and is not given out as the Esc key; the string
    // is over.
    EXPECT_EQ(decoder.next(ms(100) + KeyDecoder::kAnswerPieceGap), Key::none());
    EXPECT_FALSE(decoder.insideString());
    EXPECT_EQ(decoder.deadline(), std::nullopt);
}

// ---------------------------------------------------------------------------
// Timing

TEST(KeyDecoderTiming, LoneEscIsEscAfterTheTimeout) {
    KeyDecoder decoder;
    decoder.feed("\x1B", ms(0));
    // Arrival at 0 plus the Esc timeout of 50 ms. Whoever waits for a key can sleep until this
    // time and then ask again.
    EXPECT_EQ(decoder.deadline(), ms(50));
    EXPECT_EQ(decoder.next(ms(0)), Key::none());
    // Both sides of the limit: nothing yet at 49, decided at 50.
    EXPECT_EQ(decoder.next(ms(49)), Key::none());
    EXPECT_EQ(decoder.next(ms(50)), ch(27));
    EXPECT_EQ(decoder.next(ms(50)), Key::none());
    EXPECT_EQ(decoder.deadline(), std::nullopt);
}

TEST(KeyDecoderTiming, BytesWithinTheTimeoutFormOneSequence) {
    KeyDecoder decoder;
    decoder.feed("\x1B", ms(0));
    EXPECT_EQ(decoder.next(ms(30)), Key::none());
    decoder.feed("[", ms(40));
    // Each byte starts the timeout anew: 40 plus 50 is 90. The whole sequence may therefore take
    // longer than 50 ms, as it does here with 80.
    EXPECT_EQ(decoder.deadline(), ms(90));
    EXPECT_EQ(decoder.next(ms(60)), Key::none());
    decoder.feed("A", ms(80));
    // The final byte completes the sequence, so the key is there at once, without waiting for the
    // deadline.
    EXPECT_EQ(decoder.next(ms(80)), ext(scan::Up));
}

TEST(KeyDecoderTiming, APauseSeparatesKeys) {
    // The port may read late: arrival times, not the poll time, decide.
    KeyDecoder decoder;
    decoder.feed("\x1B", ms(0));
    // Arriving exactly at the deadline is already too late to join the ESC; otherwise this would
    // be Alt+A.
    decoder.feed("a", ms(50));
    EXPECT_EQ(drain(decoder, ms(50)), (Keys{ch(27), ch('a')}));

    KeyDecoder late;
    late.feed("\x1B", ms(0));
    // No one asked between 0 and 70, yet the ESC had run out at 50. The late bytes are therefore
    // typed characters, not the rest of an Up arrow.
    late.feed("[A", ms(70));
    EXPECT_EQ(drain(late, ms(70)), (Keys{ch(27), ch('['), ch('A')}));
}

TEST(KeyDecoderTiming, UnfinishedSequencesAtTheDeadline) {
    struct Held {
        const char* what;
        std::string bytes;
        Keys keys;
    };
    // What is held at the deadline is either read as the keys it could also be (ESC [ is Alt+[,
    // code 26) or, once parameters have begun, dropped, since no one types half a sequence.
    const std::vector<Held> cases = {
        {"CSI introducer alone is Alt+[", "\x1B[", {ext(26)}},
        {"SS3 introducer alone is Alt+O", "\x1BO", {ext(24)}},
        {"a cut-off sequence is dropped", "\x1B[1;5", {}},
        {"two Esc presses", "\x1B\x1B", {ch(27), ch(27)}},
        {"Esc before a cut-off introducer", "\x1B\x1B[", {ch(27), ext(26)}},
        {"Linux form cut off", "\x1B[[", {}},
        {"UTF-8 cut off", "\xC3", {Key::refused()}},
    };
    for (const Held& c : cases) {
        KeyDecoder decoder;
        decoder.feed(c.bytes, ms(100));
        // The bytes arrive at 100, so the decision falls at 150 and nothing may come out at 149.
        EXPECT_EQ(decoder.next(ms(149)), Key::none()) << c.what;
        EXPECT_EQ(decoder.deadline(), ms(150)) << c.what;
        EXPECT_EQ(drain(decoder, ms(150)), c.keys) << c.what;
        // Whatever comes next is read as a key of its own.
        decoder.feed("x", ms(200));
        // Shows that the decision cleared the held bytes: a leftover ESC or lead byte would change
        // the x.
        EXPECT_EQ(drain(decoder, ms(200)), Keys{ch('x')}) << c.what;
    }
}

TEST(KeyDecoderTiming, DeadlineWhenAKeyIsReadyOrNothingIsHeld) {
    KeyDecoder decoder;
    EXPECT_EQ(decoder.deadline(), std::nullopt);
    decoder.feed("a\x1B", ms(7));
    // A ready key makes the deadline its own arrival time, which is already due, although an ESC
    // is held behind it.
    EXPECT_EQ(decoder.deadline(), ms(7));  // 'a' is ready now
    EXPECT_EQ(decoder.next(ms(7)), ch('a'));
    // With the 'a' gone, the held ESC decides: 7 plus 50.
    EXPECT_EQ(decoder.deadline(), ms(57));
    decoder.feed("[99~", ms(20));  // unknown sequence: nothing held back once complete
    EXPECT_EQ(decoder.deadline(), std::nullopt);
    EXPECT_EQ(decoder.next(ms(20)), Key::none());
}

TEST(KeyDecoderTiming, EndOfInputDecidesAtOnce) {
    KeyDecoder decoder;
    decoder.feed("\x1B", ms(0));
    // No further byte can come, so the ESC is decided at time 0 instead of at 50.
    decoder.finishInput();
    EXPECT_EQ(decoder.next(ms(0)), ch(27));

    KeyDecoder cut;
    cut.feed("\x1B[1;", ms(0));
    cut.finishInput();
    // The cut-off sequence is dropped, not typed as separate characters, and leaves no deadline
    // behind.
    EXPECT_EQ(cut.next(ms(0)), Key::none());
    EXPECT_EQ(cut.deadline(), std::nullopt);
}

// Split anywhere, and fed at any pace under the timeout, a byte stream gives
// the same keys as in one piece.
TEST(KeyDecoderTiming, SplitFeedsDecodeAsOnePiece) {
    // Mixes plain, UTF-8, modified, Linux console, rxvt, Alt-prefixed and dropped sequences, so
    // that the cuts below fall inside each of these forms.
    const std::string stream =
        "a\xB7\xB7\xB7\x1B[1;5D\x1BOP\xC3\xA9\x1B[15;2~\x1B[[A\x1B[7^\x1B\x1B[A\x1Bq\x1B[200~z\x1B["
        "Z\r\xE2\x94\x82";
    const Keys whole = decode(stream);
    ASSERT_EQ(whole.size(), 14u);  // the three stray continuation bytes are one refused key
    // Every cut that leaves two non-empty parts. The drain between them must not give out a part
    // too early, and a cut among the stray continuation bytes must not make a second refused key
    // of them.
    for (std::size_t cut = 1; cut < stream.size(); ++cut) {
        KeyDecoder decoder;
        decoder.feed(stream.substr(0, cut), ms(0));
        Keys keys = drain(decoder, ms(10));
        decoder.feed(stream.substr(cut), ms(20));
        for (Key key : drain(decoder, ms(20))) keys.push_back(key);
        EXPECT_EQ(keys, whole) << "cut at " << cut;
    }
    KeyDecoder trickle;
    Keys keys;
    for (std::size_t i = 0; i < stream.size(); ++i) {
        // One byte every 10 ms, with a question 5 ms after each. The whole stream takes far longer
        // than the 50 ms timeout, but no single gap reaches it.
        trickle.feed(stream.substr(i, 1), ms(int(i) * 10));
        for (Key key : drain(trickle, ms(int(i) * 10 + 5))) keys.push_back(key);
    }
    EXPECT_EQ(keys, whole);
}

// ---------------------------------------------------------------------------
// Charsets

TEST(KeyDecoderCharsets, Utf8Characters) {
    // clang-format off
    expectCases({
        {"e acute", "\xC3\xA9", {Key::ch(0x82)}},
        {"u umlaut and box bar", "\xC3\xBC\xE2\x94\x82", {Key::ch(0x81), Key::ch(0xB3)}},
        {"no such character", "\xE2\x82\xAC", {Key::refused()}},
        {"glyph of a control byte", "\xE2\x99\xA5", {Key::refused()}},  // would be Ctrl+C
        {"four-byte character", "\xF0\x9F\x98\x80", {Key::refused()}},
        {"stray continuation bytes", "\x80\x80" "a", {Key::refused(), ch('a')}},
        {"lead without continuation", "\xC3" "A", {Key::refused(), ch('A')}},
        {"overlong form is one key", "\xE0\x80\x80" "b", {Key::refused(), ch('b')}},
        {"invalid byte", "\xFF" "c", {Key::refused(), ch('c')}},
        {"Alt+e acute as 8-bit meta", "\x1B\xC3\xA9", {ch(27), Key::ch(0x82)}},
    });
    // clang-format on
}

TEST(KeyDecoderCharsets, SingleByteCharset) {
    // ISO 8859-1: each byte is the code point of the same value.
    std::array<std::int16_t, 256> latin1{};
    for (int b = 0; b < 256; ++b) {
        // -1 marks a byte whose character code page 437 does not have. In the test 0xE9 becomes
        // 0x82 and 0xFC becomes 0x81, while 0xA4, the currency sign, is refused.
        const auto cp437Byte = cp437::fromUnicode(char32_t(b));
        latin1[b] = cp437Byte ? std::int16_t(*cp437Byte) : std::int16_t(-1);
    }
    const KeyDecoder decoder(InputCharset::singleByte(latin1));
    // decode works on a copy, so the const decoder stays as it was made. The sequence at the end
    // shows that arrows are still recognized with a single-byte charset.
    EXPECT_EQ(decode("\xE9"
                     "a\xA4\xFC\x1B[A",
                     decoder),
              (Keys{Key::ch(0x82), ch('a'), Key::refused(), Key::ch(0x81), ext(scan::Up)}));
}

// ---------------------------------------------------------------------------
// Redirected input

TEST(KeyDecoderRedirected, EveryCharacterIsItsOwnKeyAtOnce) {
    // The second argument turns the recognition of sequences off. ESC [ A is then three keys, and
    // 0x7F and 0x1C keep their own codes instead of becoming Backspace and Ctrl+Break.
    KeyDecoder decoder(InputCharset::utf8Charset(), false);
    decoder.feed("\x1B[A\x1B\x7F\x1C\xC3\xA9\r", ms(0));
    // Asked at time 0, so no ESC may be held back for a timeout.
    EXPECT_EQ(drain(decoder, ms(0)),
              (Keys{ch(27), ch('['), ch('A'), ch(27), ch(0x7F), ch(0x1C), Key::ch(0x82), ch(13)}));
}

TEST(KeyDecoderRedirected, ACharacterSplitAcrossReadsWaitsForItsRest) {
    KeyDecoder decoder(InputCharset::utf8Charset(), false);
    decoder.feed("\xC3", ms(0));
    // Without a timeout the lead byte is held for as long as it takes, and there is no deadline to
    // wake up for. On a keyboard the same byte would be refused after 50 ms.
    EXPECT_EQ(decoder.next(ms(5000)), Key::none());
    EXPECT_EQ(decoder.deadline(), std::nullopt);
    // The first byte completes the held character; the second starts a new one that is never
    // finished.
    decoder.feed("\xA9\xC3", ms(6000));
    EXPECT_EQ(decoder.next(ms(6000)), Key::ch(0x82));
    // Only the end of the input settles the open lead byte, as a refused key.
    decoder.finishInput();
    EXPECT_EQ(drain(decoder, ms(6000)), Keys{Key::refused()});
}

TEST(KeyDecoderVolume, LongInputDecodesCompletely) {
    KeyDecoder decoder;
    std::string typed;
    for (int i = 0; i < 3000; ++i) typed += "x\x1B[C";
    decoder.feed(typed, ms(0));
    const Keys keys = drain(decoder, ms(0));
    // 3000 rounds of a character and an arrow make 6000 keys. Even positions hold the x and odd
    // ones the arrow, so the pair at 4998 and 4999 would show a key lost or doubled earlier on.
    ASSERT_EQ(keys.size(), 6000u);
    EXPECT_EQ(keys[4998], ch('x'));
    EXPECT_EQ(keys[4999], ext(scan::Right));
}

}  // namespace
}  // namespace kestravo
