// The Linux console's own keymap: which string each function and editing key
// sends under each modifier, so that the decoder reads those strings by what
// this console's keymap says rather than by what other terminals mean by them
// (ESC [ 25 ~ is Shift+F1 under the kernel's default keymap, Shift+F3 where
// Shift+F1 sends F11's string).
//
// The table is built from the kernel's answers by a pure function; only
// readConsoleKeys asks the kernel.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "terminal/KeyDecoder.h"

namespace kestravo {

// The kernel's keymap, as its keyboard requests answer.
class KernelKeymap {
public:
    virtual ~KernelKeymap() = default;
    // The action of a key code under a modifier table (KDGKBENT): a keysym,
    // its type in the high byte; nothing when the kernel refuses.
    virtual std::optional<std::uint16_t> action(int table, int keycode) const = 0;
    // The string of function keysym number `func` (KDGKBSENT).
    virtual std::optional<std::string> functionString(int func) const = 0;
};

// The kernel's modifier tables and keysym types, as in <linux/keyboard.h>.
namespace kernel_keymap {
inline constexpr int kShiftTable = 1;
inline constexpr int kCtrlTable = 4;
inline constexpr int kAltTable = 8;
inline constexpr std::uint16_t kFunctionType = 1;  // KT_FN: sends its function string
inline constexpr std::uint16_t functionAction(int func) { return std::uint16_t(kFunctionType << 8 | func); }
// The key code of function key Fn, n from 1 to 12.
int functionKeycode(int n);
}  // namespace kernel_keymap

// The escape sequences the keymap's function and editing keys send, each
// with the PC key it stands for. Where several keys send the same string,
// the plain key wins over a modified one, Shift over Ctrl and Ctrl over Alt.
std::vector<SequenceKey> consoleKeys(const KernelKeymap& keymap);

// The table of the console on `fd`; empty where `fd` is no Linux console.
std::vector<SequenceKey> readConsoleKeys(int fd);

}  // namespace kestravo
