// One key as the console sees it, after the terminal's bytes are decoded.
#pragma once

#include <cstdint>

namespace kestravo {

// PC keyboard scan codes of the extended keys (the second character of a
// two-character key text).
namespace scan {
inline constexpr std::uint8_t ShiftTab = 15;
inline constexpr std::uint8_t AltQ = 16;  // Alt with a letter: the letter's scan code, 16 to 50
inline constexpr std::uint8_t AltM = 50;
inline constexpr std::uint8_t F1 = 59;  // F1 to F10: 59 to 68
inline constexpr std::uint8_t F10 = 68;
inline constexpr std::uint8_t Home = 71;
inline constexpr std::uint8_t Up = 72;
inline constexpr std::uint8_t PgUp = 73;
inline constexpr std::uint8_t Left = 75;
inline constexpr std::uint8_t Right = 77;
inline constexpr std::uint8_t End = 79;
inline constexpr std::uint8_t Down = 80;
inline constexpr std::uint8_t PgDn = 81;
inline constexpr std::uint8_t Ins = 82;
inline constexpr std::uint8_t Del = 83;
inline constexpr std::uint8_t CtrlLeft = 115;
inline constexpr std::uint8_t CtrlRight = 116;
inline constexpr std::uint8_t CtrlEnd = 117;
inline constexpr std::uint8_t CtrlPgDn = 118;
inline constexpr std::uint8_t CtrlHome = 119;
inline constexpr std::uint8_t CtrlPgUp = 132;
inline constexpr std::uint8_t F11 = 133;
inline constexpr std::uint8_t F12 = 134;
}  // namespace scan

struct Key {
    enum class Kind : std::uint8_t {
        None,        // nothing is waiting (only from a non-blocking poll)
        Char,        // a character key: `code` is its code page 437 byte (Enter 13, Esc 27, Ctrl+C 3 …)
        Scan,        // an extended key: `code` is its PC scan code
        Break,       // Ctrl+Break (or the terminal key standing in for it)
        Refused,     // a typed character code page 437 lacks: answered with the bell
        EndOfInput,  // redirected input has run out
    };
    Kind kind = Kind::None;
    std::uint8_t code = 0;

    static constexpr Key none() { return {Kind::None, 0}; }
    static constexpr Key ch(std::uint8_t c) { return {Kind::Char, c}; }
    static constexpr Key ext(std::uint8_t s) { return {Kind::Scan, s}; }
    static constexpr Key brk() { return {Kind::Break, 0}; }
    static constexpr Key refused() { return {Kind::Refused, 0}; }
    static constexpr Key endOfInput() { return {Kind::EndOfInput, 0}; }

    friend constexpr bool operator==(const Key&, const Key&) = default;
};

}  // namespace kestravo
