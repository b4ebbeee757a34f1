// Linux console keymaps as the kernel's keyboard requests would answer them,
// for the tests of the console's key table and of the decoder that uses it.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "terminal/ConsoleKeymap.h"

namespace kestravo::testing {

class StubKeymap : public KernelKeymap {
public:
    std::optional<std::uint16_t> action(int table, int keycode) const override {
        const auto it = actions.find({table, keycode});
        if (it == actions.end()) return kHole;
        return it->second;
    }
    std::optional<std::string> functionString(int func) const override {
        const auto it = strings.find(func);
        if (it == strings.end()) return std::string();
        return it->second;
    }

    // K_HOLE, the kernel's answer for a key with no action.
    static constexpr std::uint16_t kHole = 0x0200;
    std::map<std::pair<int, int>, std::uint16_t> actions;
    std::map<int, std::string> strings;
};

namespace console_keymap {

namespace km = kernel_keymap;

// The kernel's function keysyms: F1 … F20 are 0 … 19, F21 on are 30 on;
// Find, Insert, Remove, Select, Prior, Next are 20 … 25.
constexpr int fn(int n) { return n <= 20 ? n - 1 : n + 9; }
constexpr int kEditingKeycodes[] = {102, 110, 111, 107, 104, 109};  // Home, Ins, Del, End, PgUp, PgDn

inline void setDefaultStrings(StubKeymap& map) {
    const char* const tildes[] = {"17", "18", "19", "20", "21", "23", "24", "25",
                                  "26", "28", "29", "31", "32", "33", "34"};
    for (int n = 1; n <= 5; ++n) map.strings[fn(n)] = std::string("\x1b[[") + char('A' + n - 1);
    for (int n = 6; n <= 20; ++n) map.strings[fn(n)] = std::string("\x1b[") + tildes[n - 6] + "~";
    for (int e = 0; e < 6; ++e) map.strings[20 + e] = "\x1b[" + std::to_string(e + 1) + "~";
}

// The kernel's own keymap, used when none is loaded: Shift+F1 … Shift+F12 are
// F13 … F24 and Ctrl+F1 … Ctrl+F12 are F25 … F36 (only F13 … F20 send a
// string), Alt+Fn switches to console n, Shift+PgUp and Shift+PgDn scroll.
inline StubKeymap kernelDefault() {
    StubKeymap map;
    setDefaultStrings(map);
    for (int n = 1; n <= 12; ++n) {
        const int keycode = km::functionKeycode(n);
        map.actions[{0, keycode}] = km::functionAction(fn(n));
        map.actions[{km::kShiftTable, keycode}] = km::functionAction(fn(n + 12));
        map.actions[{km::kCtrlTable, keycode}] = km::functionAction(fn(n + 24));
        map.actions[{km::kAltTable, keycode}] = std::uint16_t(0x0500 + n - 1);  // Console_n
    }
    for (int table : {0, km::kShiftTable, km::kCtrlTable, km::kAltTable})
        for (int e = 0; e < 6; ++e) map.actions[{table, kEditingKeycodes[e]}] = km::functionAction(20 + e);
    map.actions[{km::kShiftTable, 104}] = 0x0213;  // Scroll_Backward
    map.actions[{km::kShiftTable, 109}] = 0x0214;  // Scroll_Forward
    return map;
}

// A keymap laid out as rxvt's keys are: Shift+F1 and Shift+F2 send F11's and
// F12's strings, Shift+F3 … Shift+F10 those of F13 … F20.
inline StubKeymap shiftF1IsF11() {
    StubKeymap map = kernelDefault();
    for (int n = 1; n <= 10; ++n)
        map.actions[{km::kShiftTable, km::functionKeycode(n)}] = km::functionAction(fn(n + 10));
    return map;
}

}  // namespace console_keymap
}  // namespace kestravo::testing
