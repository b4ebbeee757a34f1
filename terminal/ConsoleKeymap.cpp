/*
 * Builds the table of escape sequences by walking the modifier tables over a fixed set of keys: a
 * key's action is looked up first, then the string which that action's number selects. The walk
 * sees the keymap only through KernelKeymap, which KernelOnFd implements with ioctls on a
 * descriptor it borrows and never closes. A probe of the keyboard type comes before the walk, so a
 * descriptor that is no console gives an empty table at once.
 */
#include "terminal/ConsoleKeymap.h"

#include <linux/kd.h>
#include <linux/keyboard.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace kestravo {

namespace kernel_keymap {
// F1 to F10 run from 59 to 68; n is not checked, so callers keep to 1 to 12.
int functionKeycode(int n) { return n <= 10 ? 58 + n : 76 + n; }  // F11 and F12 are 87 and 88
}  // namespace kernel_keymap

namespace {

using namespace pckey;
namespace km = kernel_keymap;

// The kernel header numbers the modifiers as bits, so tables combine with |: Ctrl is 4, Shift is 1
// and Ctrl with Shift is 5.
static_assert(km::kShiftTable == 1 << KG_SHIFT && km::kCtrlTable == 1 << KG_CTRL &&
              km::kAltTable == 1 << KG_ALT);
static_assert(km::kFunctionType == KT_FN && km::functionAction(0) == K_F1);

struct KeyOnKeyboard {
    int keycode;
    PcKey key;
};

std::vector<KeyOnKeyboard> keysOfInterest() {
    std::vector<KeyOnKeyboard> keys;
    for (int n = 1; n <= 12; ++n) keys.push_back({km::functionKeycode(n), functionKey(n)});
    // The editing block: its keys send function strings (Find, Insert, Remove, Select, Prior, Next).
    const KeyOnKeyboard editing[] = {{102, kHome}, {110, kIns},  {111, kDel},
                                     {107, kEnd},  {104, kPgUp}, {109, kPgDn}};
    keys.insert(keys.end(), std::begin(editing), std::end(editing));
    return keys;
}

// The modifier tables read, in the order their strings are claimed, each with
// the PC code it gives: Alt counts before Ctrl, and Ctrl before Shift.
struct Table {
    int table;
    std::uint8_t PcKey::*code;
};
constexpr Table kTables[] = {
    {0, &PcKey::plain},
    {km::kShiftTable, &PcKey::shift},
    {km::kCtrlTable, &PcKey::ctrl},
    {km::kAltTable, &PcKey::alt},
    {km::kCtrlTable | km::kShiftTable, &PcKey::ctrl},
    {km::kAltTable | km::kShiftTable, &PcKey::alt},
    {km::kAltTable | km::kCtrlTable, &PcKey::alt},
};

class KernelOnFd : public KernelKeymap {
public:
    explicit KernelOnFd(int fd) : fd_(fd) {}
    std::optional<std::uint16_t> action(int table, int keycode) const override {
        kbentry entry{};
        entry.kb_table = static_cast<unsigned char>(table);
        entry.kb_index = static_cast<unsigned char>(keycode);
        if (ioctl(fd_, KDGKBENT, &entry) != 0) return std::nullopt;
        return entry.kb_value;
    }
    std::optional<std::string> functionString(int func) const override {
        kbsentry entry{};
        entry.kb_func = static_cast<unsigned char>(func);
        if (ioctl(fd_, KDGKBSENT, &entry) != 0) return std::nullopt;
        const auto* text = reinterpret_cast<const char*>(entry.kb_string);
        // The length is bounded by the buffer, so the read stays inside it even without a
        // terminating zero.
        return std::string(text, strnlen(text, sizeof entry.kb_string));
    }

private:
    int fd_;
};

}  // namespace

std::vector<SequenceKey> consoleKeys(const KernelKeymap& keymap) {
    std::vector<SequenceKey> keys;
    for (const Table& table : kTables) {
        for (const KeyOnKeyboard& onKeyboard : keysOfInterest()) {
            const std::optional<std::uint16_t> action = keymap.action(table.table, onKeyboard.keycode);
            // The high byte is the type and the low byte the string's number: 0x0103 is a function
            // key with string 3.
            if (!action || (*action >> 8) != km::kFunctionType) continue;
            std::optional<std::string> bytes = keymap.functionString(*action & 0xFF);
            // A string that is not an escape sequence types its characters.
            if (!bytes || bytes->size() < 2 || (*bytes)[0] != '\x1B') continue;
            // The first key to send a string keeps it: if plain F11 and Shift+F1 send the same
            // one, F11 wins because table 0 is read first.
            const bool claimed = std::any_of(keys.begin(), keys.end(),
                                             [&](const SequenceKey& k) { return k.bytes == *bytes; });
            if (!claimed) keys.push_back({std::move(*bytes), Key::ext(onKeyboard.key.*table.code)});
        }
    }
    return keys;
}

std::vector<SequenceKey> readConsoleKeys(int fd) {
    char keyboardType = 0;
    if (ioctl(fd, KDGKBTYPE, &keyboardType) != 0) return {};
    return consoleKeys(KernelOnFd(fd));
}

}  // namespace kestravo
