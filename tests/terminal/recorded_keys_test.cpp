// The key decoder over what real terminals sent for each key (recorded with
// tests/terminal/keys/record.py into tests/terminal/fixtures/keys/). Every
// recorded key must decode to the PC key the key's name stands for, by the
// PC keyboard's own codes written out below; the few keys a terminal sends in
// a form that cannot be told from another key are listed as exceptions, with
// what the program gets instead (doc/keys.md lists them for users).
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "console/Cp437.h"
#include "console/Key.h"
#include "terminal/KeyDecoder.h"
#include "support/ConsoleKeymaps.h"
#include "support/KeyTesting.h"

namespace kestravo {

namespace {

using testing::decode;
using testing::Keys;
namespace fs = std::filesystem;

// Every recording is read from this directory. The macro has to reach the compiler as a string
// literal, and recordings() throws a filesystem error if the directory cannot be opened.
const fs::path kFixtures = fs::path(KESTRAVO_SOURCE_DIR) / "tests/terminal/fixtures/keys";

// These two shorten the tables below. The cast keeps the low eight bits, so an out-of-range number
// wraps instead of failing: a code of -1 would turn into 255.
Key ch(int c) { return Key::ch(std::uint8_t(c)); }
Key ext(int code) { return Key::ext(std::uint8_t(code)); }

// ---------------------------------------------------------------------------
// The PC keyboard: what each key gives alone, with Shift, with Ctrl, with Alt.
// ---------------------------------------------------------------------------

struct PcCodes {
    // The tables below fill these by position, so the order of the four fields is part of their
    // meaning.
    int plain, shift, ctrl, alt;
};

// The grey cursor and editing keys: Shift leaves their codes as they are.
const std::map<std::string, PcCodes> kEditingKeys = {
    {"Up", {72, 72, 141, 152}},     {"Down", {80, 80, 145, 160}},   {"Left", {75, 75, 115, 155}},
    {"Right", {77, 77, 116, 157}},  {"Home", {71, 71, 119, 151}},   {"End", {79, 79, 117, 159}},
    {"Insert", {82, 82, 146, 162}}, {"Delete", {83, 83, 147, 163}}, {"Prior", {73, 73, 132, 153}},
    {"Next", {81, 81, 118, 161}},
};

// F1 to F10 lie in four unbroken runs, so adding the number is enough: F1 gives 59, 84, 94 and
// 104, and F10 gives 68, 93, 103 and 113. F11 and F12 need their own rows, because the sums would
// run into the next column: Shift+F11 would become 83 + 11 = 94, which is Ctrl+F1.
PcCodes functionKeyCodes(int n) {
    if (n == 11) return {133, 135, 137, 139};
    if (n == 12) return {134, 136, 138, 140};
    return {58 + n, 83 + n, 93 + n, 103 + n};
}

// Alt with a letter gives the letter key's scan code.
int letterScanCode(char c) {
    // The two arrays go together: a letter's code is its row's first code plus its position in the
    // row. 'p' is 16 + 9 = 25, 'a' is 30 and 'm' is 44 + 6 = 50.
    const std::string rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    const int first[] = {16, 30, 44};
    for (int r = 0; r < 3; ++r)
        if (auto at = rows[r].find(c); at != std::string::npos) return first[r] + int(at);
    // The three rows hold all 26 lower-case letters, and expectedFor checks for that range first,
    // so its calls do not get here.
    return -1;
}

// A recorded key name split into its modifiers and the bare key; the mode prefix is not kept.
struct Name {
    bool shift = false, ctrl = false, alt = false;
    std::string base;
};

// Works on its own copy of the name and eats it from the front: "app:shift+F5" loses "app:", then
// sets shift, and leaves "F5" as the base.
Name parse(std::string name) {
    Name n;
    // The mode prefixes must go before the loop below, which knows modifiers alone and would leave
    // "app:ctrl+Home" whole as the base. The exception lists are matched against the full name, so
    // there the mode still counts.
    if (name.rfind("app:", 0) == 0) name.erase(0, 4);     // the other cursor-key mode: the same keys
    if (name.rfind("keypad:", 0) == 0) name.erase(0, 7);  // the application keypad alone, as the program runs
    // Each round takes one modifier, so they may come in any order; the first round that finds
    // none ends the loop.
    for (;;) {
        if (name.rfind("shift+", 0) == 0) {
            n.shift = true;
            name.erase(0, 6);
            continue;
        }
        if (name.rfind("ctrl+", 0) == 0) {
            n.ctrl = true;
            name.erase(0, 5);
            continue;
        }
        if (name.rfind("alt+", 0) == 0) {
            n.alt = true;
            name.erase(0, 4);
            continue;
        }
        break;
    }
    n.base = name;
    return n;
}

// Several modifiers together still give one code, that of the strongest: Up with Ctrl and Alt
// gives 152, not 141.
int pick(const PcCodes& codes, const Name& n) {
    if (n.alt) return codes.alt;  // Alt before Ctrl, Ctrl before Shift
    if (n.ctrl) return codes.ctrl;
    if (n.shift) return codes.shift;
    return codes.plain;
}

// The PC key the README's key table gives for a key named as xdotool names it.
Keys expectedFor(const std::string& keyName) {
    // The tests below run from the most specific names to the single letters, and the first that
    // fits returns. A name that fits none falls through to the failure at the end.
    const Name n = parse(keyName);
    const std::string& b = n.base;
    if (auto it = kEditingKeys.find(b); it != kEditingKeys.end()) return {ext(pick(it->second, n))};
    // The digit check keeps other names that begin with F away from std::stoi. "F5" becomes 5, and
    // functionKeyCodes(5) gives 63 for the plain key.
    if (b.size() >= 2 && b[0] == 'F' && std::isdigit(static_cast<unsigned char>(b[1])))
        return {ext(pick(functionKeyCodes(std::stoi(b.substr(1))), n))};
    // Shift and Ctrl make no difference to either Enter key here; Alt alone changes the code.
    if (b == "Return" || b == "KP_Enter") return {n.alt ? ext(28) : ch(13)};
    // The keypad's other keys type their characters, NumLock on.
    const std::map<std::string, char> keypad = {
        {"KP_Add", '+'}, {"KP_Subtract", '-'}, {"KP_Multiply", '*'}, {"KP_Divide", '/'}, {"KP_Decimal", '.'}};
    // Modifiers are not looked at for these keys, nor for the keypad digits that follow.
    if (auto it = keypad.find(b); it != keypad.end()) return {ch(it->second)};
    // The length check singles out names such as "KP_7", whose fourth character is the very digit
    // the key types.
    if (b.size() == 4 && b.rfind("KP_", 0) == 0 && std::isdigit(static_cast<unsigned char>(b[3])))
        return {ch(b[3])};
    if (b == "BackSpace") return {n.alt ? ext(14) : ch(8)};
    if (b == "Tab") return {n.shift ? ext(15) : ch(9)};
    if (b == "Escape") return {ch(27)};
    if (b == "backslash" && n.ctrl) return {Key::brk()};
    // Both names stand for one key on the PC side, the extended code 3.
    if ((b == "space" || b == "2") && n.ctrl) return {ext(3)};
    // Of Alt with the digits, 1 and 0 are the two that have an expectation; a recording of Alt+5
    // would end in the failure below until it is given one.
    if (b == "1" && n.alt) return {ext(120)};
    if (b == "0" && n.alt) return {ext(129)};
    if (b.size() == 1 && b[0] >= 'a' && b[0] <= 'z') {
        if (n.ctrl) return {ch(b[0] - 'a' + 1)};
        if (n.alt) return {ext(letterScanCode(b[0]))};
    }
    // This marks the test as failed but lets it go on, so one run reports all the unknown names. A
    // letter without Ctrl or Alt ends here too.
    ADD_FAILURE() << "no expectation for the key " << keyName;
    return {};
}

// ---------------------------------------------------------------------------
// Keys the terminals send in a form the program cannot tell apart
// ---------------------------------------------------------------------------

struct Exception {
    // A group name as inGroup understands it, not the full name of a recording.
    std::string
        terminal;  // "xterm" also covers the multiplexers recorded in xterm; "vte": every VTE terminal
    // Full names as recorded, mode prefix included: "shift+Insert" does not cover
    // "app:shift+Insert".
    std::set<std::string> keys;
    Keys arrives;  // empty: the terminal sends nothing
    // Besides explaining a failure, this text together with the terminal identifies the entry when
    // the last test looks for unused ones.
    std::string why;
    // Turns the check of the recordings round: these keys must be missing from the file, while
    // every other exception still needs its line there, even one with no bytes.
    bool leftOut = false;  // the terminal keeps the keys for itself, so they could not be recorded
};

// These sets and the helpers' tables must stay above kListedExceptions and kExceptions: objects at
// namespace scope in one file are initialised in the order they are written, and the lists copy
// from them.
const std::set<std::string> kShiftEditing = {
    "shift+Home",     "shift+End",     "shift+Insert",     "shift+Prior",     "shift+Next",
    "app:shift+Home", "app:shift+End", "app:shift+Insert", "app:shift+Prior", "app:shift+Next"};
const std::set<std::string> kShiftPages = {"shift+Prior", "shift+Next", "app:shift+Prior", "app:shift+Next"};
const std::set<std::string> kShiftInsert = {"shift+Insert", "app:shift+Insert"};

// Gives each key in both cursor-key modes: "shift+" with "Up" yields "shift+Up" and
// "app:shift+Up".
std::set<std::string> withModes(const std::string& mod, const std::vector<std::string>& keys) {
    std::set<std::string> names;
    for (const std::string& key : keys) {
        names.insert(mod + key);
        names.insert("app:" + mod + key);
    }
    return names;
}

// Both ends are included, so "shift+" from 1 to 7 gives seven names. Function keys are listed
// without a mode prefix, as in keysOfTheTable().
std::set<std::string> functionKeys(const std::string& mod, int first, int last) {
    std::set<std::string> names;
    for (int n = first; n <= last; ++n) names.insert(mod + "F" + std::to_string(n));
    return names;
}

// The Linux console's default keymap sends the keys with that modifier as the plain keys.
std::vector<Exception> consolePlainKeys(const std::string& mod, const std::vector<std::string>& keys) {
    std::vector<Exception> list;
    // Each key needs an entry of its own, since what arrives differs: Ctrl+Up is expected as 72
    // rather than 141. A name absent from kEditingKeys makes at() throw, and that happens while
    // the globals are set up, before any test runs.
    for (const std::string& key : keys)
        list.push_back({"linux",
                        withModes(mod, {key}),
                        {ext(kEditingKeys.at(key).plain)},
                        "the console's default keymap sends " + mod + key + " as the plain key"});
    return list;
}

// Entries are searched from the top and the first match counts, so a key listed twice for the same
// recording takes the upper entry. A recording can belong to two groups, as a multiplexer in xterm
// does.
const std::vector<Exception> kListedExceptions = {
    {"st", {"ctrl+Home"}, {ext(71)}, "st sends CSI H for Ctrl+Home, the bytes of Home"},
    {"st", {"app:ctrl+Home"}, {ext(71)}, "st sends CSI 1 ~ for Ctrl+Home in keypad mode, as for Home"},
    {"st", {"alt+Home"}, {ext(71)}, "st sends Alt with an editing key as the plain key"},
    {"st", {"alt+End"}, {ext(79)}, "st sends Alt with an editing key as the plain key"},
    {"st", {"alt+Insert"}, {ext(82)}, "st sends Alt with an editing key as the plain key"},
    {"st", {"alt+Delete"}, {ext(83)}, "st sends Alt with an editing key as the plain key"},
    {"st", {"alt+Prior"}, {ext(73)}, "st sends Alt with an editing key as the plain key"},
    {"st", {"alt+Next"}, {ext(81)}, "st sends Alt with an editing key as the plain key"},
    {"st", {"shift+Insert", "app:shift+Insert"}, {}, "st pastes on Shift+Insert"},
    {"urxvt", {"shift+F1"}, {ext(133)}, "urxvt sends the bytes of F11 (CSI 23 ~) for Shift+F1"},
    {"urxvt", {"shift+F2"}, {ext(134)}, "urxvt sends the bytes of F12 (CSI 24 ~) for Shift+F2"},
    {"urxvt", {"shift+Insert", "app:shift+Insert"}, {}, "urxvt pastes on Shift+Insert"},
    {"urxvt",
     {"shift+Prior", "shift+Next", "app:shift+Prior", "app:shift+Next"},
     {},
     "urxvt scrolls its window on Shift+Page Up/Down"},
    {"xterm", {"shift+Insert", "app:shift+Insert"}, {}, "xterm pastes on Shift+Insert"},
    {"xterm",
     {"shift+Prior", "shift+Next", "app:shift+Prior", "app:shift+Next"},
     {},
     "xterm scrolls its window on Shift+Page Up/Down"},
    {"xterm", {"alt+Return"}, {}, "xterm switches to full screen on Alt+Enter"},
    {"tmux", {"KP_Enter"}, {ch(10)}, "tmux sends keypad Enter as a line feed, the byte of Ctrl+J"},
    {"vte", kShiftEditing, {}, "VTE scrolls on Shift+Home/End/Page Up/Page Down and pastes on Shift+Insert"},
    {"vte", {"ctrl+Insert", "app:ctrl+Insert"}, {}, "VTE copies on Ctrl+Insert"},
    {"vte", {"F10", "shift+F10"}, {}, "VTE opens the menu on F10 and the context menu on Shift+F10"},
    {"vte", {"F11"}, {}, "VTE switches to full screen on F11"},
    {"xfce4-terminal", {"F1"}, {}, "xfce4-terminal opens its help on F1"},
    {"xfce4-terminal",
     {"alt+a", "alt+e", "alt+f", "alt+h", "alt+t", "alt+v"},
     {},
     "xfce4-terminal opens its menus on Alt with their letters"},
    {"konsole",
     kShiftEditing,
     {},
     "Konsole scrolls on Shift with the editing keys and pastes on Shift+Insert"},
    {"konsole",
     withModes("shift+", {"Up", "Down", "Left", "Right"}),
     {},
     "Konsole keeps Shift with the arrows"},
    {"konsole", {"F11"}, {}, "Konsole switches to full screen on F11"},
    {"konsole", {"shift+F1"}, {}, "Konsole shows its \"What's This\" help on Shift+F1"},
    {"alacritty",
     kShiftEditing,
     {},
     "Alacritty scrolls on Shift with the editing keys and pastes on Shift+Insert"},
    {"alacritty",
     {"KP_Enter", "app:KP_Enter"},
     {ch(10)},
     "Alacritty sends keypad Enter as a line feed, the byte of Ctrl+J, in keypad mode too"},
    {"foot", kShiftPages, {}, "foot scrolls its window on Shift+Page Up/Down"},
    {"foot", kShiftInsert, {}, "foot pastes on Shift+Insert"},
    {"kitty", kShiftInsert, {}, "kitty pastes on Shift+Insert"},
    {"mlterm", kShiftInsert, {}, "mlterm pastes on Shift+Insert"},
    {"mlterm", {"alt+BackSpace"}, {ch(8)}, "mlterm sends Alt+Backspace as Backspace"},
    {"mlterm", {"alt+Return"}, {ch(13)}, "mlterm sends Alt+Enter as Enter"},
    {"mlterm", functionKeys("shift+", 1, 7), {}, "mlterm keeps Shift+F1 to Shift+F7", true},
    {"mlterm", functionKeys("ctrl+", 1, 4), {}, "mlterm keeps Ctrl+F1 to Ctrl+F4", true},
    {"mlterm", kShiftPages, {}, "mlterm scrolls its window on Shift+Page Up/Down", true},
    {"linux", kShiftPages, {}, "the console scrolls back on Shift+Page Up/Down"},
    {"linux",
     functionKeys("shift+", 9, 12),
     {},
     "the console's default keymap has no string for Shift+F9 to F12"},
    {"linux",
     functionKeys("ctrl+", 1, 12),
     {},
     "the console's default keymap has no string for Ctrl+F1 to F12"},
    {"linux", functionKeys("alt+", 1, 12), {}, "the console switches to another console on Alt+F1 to F12"},
    {"linux",
     {"alt+Left", "alt+Right", "alt+Up"},
     {},
     "the console's default keymap sends nothing for Alt+Left, Right, Up"},
};

// Built by a lambda called on the spot, so that the joined list can be const.
const std::vector<Exception> kExceptions = [] {
    std::vector<Exception> all = kListedExceptions;
    // Alt leaves out Up, Left and Right, because the console sends nothing for them and the list
    // above already says so.
    for (auto more : {consolePlainKeys("ctrl+", {"Up", "Down", "Left", "Right", "Home", "End", "Insert",
                                                 "Delete", "Prior", "Next"}),
                      consolePlainKeys("alt+", {"Down", "Home", "End", "Insert", "Delete", "Prior", "Next"})})
        all.insert(all.end(), more.begin(), more.end());
    return all;
}();

// xterm's default eightBitInput, and mlterm as Debian sets it up
// (mod_meta_mode=8bit): Alt sets the top bit of the key's character (Alt+a
// arrives as U+00E1, "á"), which the program takes as that character.
bool eightBitAlt(const std::string& keyName, Keys& arrives) {
    // On false, arrives is left as it was, so the caller's ordinary expectation stands.
    const Name n = parse(keyName);
    if (!n.alt || n.ctrl || n.shift) return false;
    char c = 0;
    // Letters and digits have names of one character, which is the character itself. Longer names
    // other than BackSpace keep c at 0 and are turned down, so Alt+Enter is not treated as an
    // accented character.
    if (n.base.size() == 1) c = n.base[0];
    // Backspace counts as the DEL character here, so with the top bit set it becomes 0xFF, U+00FF.
    if (n.base == "BackSpace") c = 0x7F;
    if (c == 0) return false;
    // Not every such character exists in code page 437. Alt+C turns 0x63 into U+00E3, "ã", which
    // that page lacks, so the refused key is expected instead.
    const auto cp437 = cp437::fromUnicode(char32_t(std::uint8_t(c) | 0x80));
    arrives = {cp437 ? ch(*cp437) : Key::refused()};
    return true;
}

// True for xterm itself and for a program recorded while running inside it, which shows in the
// middle of the name.
bool recordedInXterm(const std::string& terminal) {
    return terminal.rfind("xterm-", 0) == 0 || terminal.find("-in-xterm-") != std::string::npos;
}

bool sendsEightBitAlt(const std::string& terminal) {
    return recordedInXterm(terminal) || terminal.rfind("mlterm-", 0) == 0;
}

bool isLinuxConsole(const std::string& terminal) { return terminal.rfind("linux-console-", 0) == 0; }

// The hyphen after the group keeps a short name such as "st" from matching a longer terminal name
// that begins with the same letters. VTE is recognised inside the name, since several terminals
// are built on it.
bool inGroup(const std::string& group, const std::string& terminal) {
    if (group == "xterm") return recordedInXterm(terminal);
    if (group == "vte") return terminal.find("-vte-") != std::string::npos;
    return terminal.rfind(group + "-", 0) == 0;
}

// The pointer leads into kExceptions, which lives as long as the program; null means the key has
// no listed exception.
const Exception* exceptionFor(const std::string& terminal, const std::string& keyName) {
    for (const Exception& e : kExceptions) {
        if (inGroup(e.terminal, terminal) && e.keys.count(keyName)) return &e;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Recordings
// ---------------------------------------------------------------------------

std::string unescape(const std::string& text) {
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            bytes += text[i];
            continue;
        }
        // at() makes a lone backslash at the end of the text throw instead of passing for an
        // escape.
        const char e = text.at(++i);
        switch (e) {
        case 'e':
            bytes += '\x1B';
            break;
        case 'r':
            bytes += '\r';
            break;
        case 'n':
            bytes += '\n';
            break;
        case 't':
            bytes += '\t';
            break;
        case '\\':
            bytes += '\\';
            break;
        case 'x':
            // Takes the two hex digits after the x, so "\x1b" gives 27, the byte that "\e" gives
            // too. Skipping two here, plus the loop's own step, lands on the character after them.
            bytes += char(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
            break;
        default:
            // The unknown escape adds no byte, and the rest of the text is still read.
            ADD_FAILURE() << "bad escape in " << text;
            break;
        }
    }
    return bytes;
}

struct Recording {
    std::string terminal;                                   // the file's name without .keys
    std::vector<std::pair<std::string, std::string>> keys;  // key name, bytes
};

std::vector<Recording> recordings() {
    std::vector<Recording> all;
    // The directory is walked in no particular order, so the tests must not depend on which
    // terminal comes first.
    for (const auto& entry : fs::directory_iterator(kFixtures)) {
        if (entry.path().extension() != ".keys") continue;
        // stem() drops just the last extension, so a version number with dots in the name
        // survives.
        Recording r{entry.path().stem().string(), {}};
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);) {
            if (line.empty() || line[0] == '#') continue;
            const auto tab = line.find('\t');
            if (tab == std::string::npos) {
                ADD_FAILURE() << r.terminal << ": no tab in " << line;
                continue;
            }
            // The first tab ends the name, and everything after it is the key's bytes. Nothing
            // after the tab is valid: it records that the terminal sent nothing, which an
            // exception with an empty arrives expects.
            r.keys.emplace_back(line.substr(0, tab), unescape(line.substr(tab + 1)));
        }
        all.push_back(std::move(r));
    }
    return all;
}

// Every key of the README's table, in both cursor-key modes where they differ.
std::vector<std::string> keysOfTheTable() {
    std::vector<std::string> names = {"Return", "KP_Enter",       "BackSpace",  "Tab",         "shift+Tab",
                                      "Escape", "ctrl+backslash", "ctrl+space", "ctrl+2",      "alt+1",
                                      "alt+0",  "alt+BackSpace",  "alt+Return", "app:KP_Enter"};
    for (char c = 'a'; c <= 'z'; ++c) {
        names.push_back(std::string("ctrl+") + c);
        names.push_back(std::string("alt+") + c);
    }
    for (const std::string mod : {"", "shift+", "ctrl+", "alt+"}) {
        for (const auto& [key, codes] : kEditingKeys) {
            names.push_back(mod + key);
            // Alt with an editing key is asked for in one mode; the other modifiers, and none, are
            // asked for in both.
            if (mod != "alt+") names.push_back("app:" + mod + key);
        }
        for (int n = 1; n <= 12; ++n) names.push_back(mod + "F" + std::to_string(n));
    }
    return names;
}

TEST(RecordedKeys, EveryTerminalIsRecordedForEveryKeyOfTheTable) {
    const auto all = recordings();
    std::set<std::string> terminals;
    // The family is the text before the first hyphen, so a name beginning "xfce4-terminal-" counts
    // as "xfce4". Several recordings of one family fall together in the set.
    for (const Recording& r : all) terminals.insert(r.terminal.substr(0, r.terminal.find('-')));
    // The sets must be equal, so a recording of a new family fails here until its name is added,
    // just as a missing one does.
    EXPECT_EQ(terminals,
              (std::set<std::string>{"alacritty", "foot", "gnome", "kitty", "konsole", "linux", "mlterm",
                                     "screen", "st", "tmux", "urxvt", "xfce4", "xterm"}));
    for (const Recording& r : all) {
        std::set<std::string> recorded;
        for (const auto& [name, bytes] : r.keys) recorded.insert(name);
        for (const std::string& name : keysOfTheTable()) {
            // Each recording is checked by itself, so a second version of a terminal cannot lean
            // on the keys of the first.
            const Exception* e = exceptionFor(r.terminal, name);
            if (e && e->leftOut) {
                EXPECT_FALSE(recorded.count(name))
                    << r.terminal << " " << name << " is recorded after all: " << e->why << " is stale";
            } else {
                EXPECT_TRUE(recorded.count(name)) << r.terminal << " has no recording of " << name;
            }
        }
    }
}

// The Linux console's recording is decoded as on that console: by the strings
// of the kernel's default keymap, which it was made with.
KeyDecoder decoderFor(const std::string& terminal) {
    KeyDecoder decoder;
    if (isLinuxConsole(terminal))
        decoder.useSequenceKeys(consoleKeys(testing::console_keymap::kernelDefault()));
    return decoder;
}

TEST(RecordedKeys, EachKeyDecodesAsThePcKeyOrAsItsListedException) {
    std::set<std::pair<std::string, std::string>> exceptionsSeen;
    for (const Recording& r : recordings()) {
        for (const auto& [name, bytes] : r.keys) {
            // Worked out even when an exception replaces it below: eightBitAlt may decline and
            // leave it standing, and a name without an expectation is reported either way.
            Keys expected = expectedFor(name);
            std::string why = "the README's mapping";
            // A listed exception goes before the eight-bit rule. For mlterm's Alt+Backspace the
            // list expects 8, where the rule would have expected the character U+00FF.
            if (const Exception* e = exceptionFor(r.terminal, name)) {
                expected = e->arrives;
                why = "known exception: " + e->why;
                exceptionsSeen.insert({e->terminal, e->why});
            } else if (sendsEightBitAlt(r.terminal) && eightBitAlt(name, expected)) {
                why = "known exception: the terminal sends Alt with a key as an accented character";
            }
            // Every key gets a new decoder, so an unfinished sequence from one key cannot spill
            // into the next.
            EXPECT_EQ(decode(bytes, decoderFor(r.terminal)), expected)
                << r.terminal << " " << name << " (" << why << ")";
        }
    }
    // An exception no recording shows any more is stale: drop it here and in doc/keys.md.
    for (const Exception& e : kExceptions) {
        if (e.leftOut) continue;  // checked as missing from the recording
        // Entries with the same terminal and reason share one mark, so a single recorded key among
        // st's Alt entries is enough for all of them.
        EXPECT_TRUE(exceptionsSeen.count({e.terminal, e.why})) << "unused exception: " << e.why;
    }
}

}  // namespace
}  // namespace kestravo
