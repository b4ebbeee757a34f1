// One key as the console sees it, after the terminal's bytes are decoded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

namespace kestravo {

// PC keyboard scan codes of the extended keys (the second character of a
// two-character key text). Every code the program makes or tests is named
// here; the decoder and the editor use these names only.
namespace scan {
inline constexpr std::uint8_t AltEsc = 1;
inline constexpr std::uint8_t Ctrl2 = 3;  // Ctrl+2 (Ctrl+@): the NUL key
inline constexpr std::uint8_t AltBackspace = 14;
inline constexpr std::uint8_t ShiftTab = 15;
inline constexpr std::uint8_t AltQ = 16;  // Alt with a letter: see kMainKeyRows
inline constexpr std::uint8_t AltEnter = 28;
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
inline constexpr std::uint8_t ShiftF1 = 84;  // Shift+F1 to Shift+F10: 84 to 93
inline constexpr std::uint8_t CtrlF1 = 94;   // Ctrl+F1 to Ctrl+F10: 94 to 103
inline constexpr std::uint8_t AltF1 = 104;   // Alt+F1 to Alt+F10: 104 to 113
inline constexpr std::uint8_t CtrlLeft = 115;
inline constexpr std::uint8_t CtrlRight = 116;
inline constexpr std::uint8_t CtrlEnd = 117;
inline constexpr std::uint8_t CtrlPgDn = 118;
inline constexpr std::uint8_t CtrlHome = 119;
inline constexpr std::uint8_t Alt1 = 120;  // Alt with the digit row: see kMainKeyRows
inline constexpr std::uint8_t CtrlPgUp = 132;
inline constexpr std::uint8_t F11 = 133;
inline constexpr std::uint8_t F12 = 134;
inline constexpr std::uint8_t ShiftF11 = 135;
inline constexpr std::uint8_t ShiftF12 = 136;
inline constexpr std::uint8_t CtrlF11 = 137;
inline constexpr std::uint8_t CtrlF12 = 138;
inline constexpr std::uint8_t AltF11 = 139;
inline constexpr std::uint8_t AltF12 = 140;
inline constexpr std::uint8_t CtrlUp = 141;
inline constexpr std::uint8_t CtrlDown = 145;
inline constexpr std::uint8_t CtrlIns = 146;
inline constexpr std::uint8_t CtrlDel = 147;
inline constexpr std::uint8_t AltHome = 151;
inline constexpr std::uint8_t AltUp = 152;
inline constexpr std::uint8_t AltPgUp = 153;
inline constexpr std::uint8_t AltLeft = 155;
inline constexpr std::uint8_t AltRight = 157;
inline constexpr std::uint8_t AltEnd = 159;
inline constexpr std::uint8_t AltDown = 160;
inline constexpr std::uint8_t AltPgDn = 161;
inline constexpr std::uint8_t AltIns = 162;
inline constexpr std::uint8_t AltDel = 163;
}  // namespace scan

// An extended key of the PC keyboard by its codes: alone, with Shift, with
// Ctrl and with Alt. Shift leaves the grey keys' codes unchanged.
struct PcKey {
    std::uint8_t plain, shift, ctrl, alt;
};

namespace pckey {
inline constexpr PcKey kUp{scan::Up, scan::Up, scan::CtrlUp, scan::AltUp};
inline constexpr PcKey kDown{scan::Down, scan::Down, scan::CtrlDown, scan::AltDown};
inline constexpr PcKey kLeft{scan::Left, scan::Left, scan::CtrlLeft, scan::AltLeft};
inline constexpr PcKey kRight{scan::Right, scan::Right, scan::CtrlRight, scan::AltRight};
inline constexpr PcKey kHome{scan::Home, scan::Home, scan::CtrlHome, scan::AltHome};
inline constexpr PcKey kEnd{scan::End, scan::End, scan::CtrlEnd, scan::AltEnd};
inline constexpr PcKey kPgUp{scan::PgUp, scan::PgUp, scan::CtrlPgUp, scan::AltPgUp};
inline constexpr PcKey kPgDn{scan::PgDn, scan::PgDn, scan::CtrlPgDn, scan::AltPgDn};
inline constexpr PcKey kIns{scan::Ins, scan::Ins, scan::CtrlIns, scan::AltIns};
inline constexpr PcKey kDel{scan::Del, scan::Del, scan::CtrlDel, scan::AltDel};

// F1 to F10 have four runs of codes; F11 and F12 came later and have their own.
constexpr PcKey functionKey(int n) {
    if (n == 11) return {scan::F11, scan::ShiftF11, scan::CtrlF11, scan::AltF11};
    if (n == 12) return {scan::F12, scan::ShiftF12, scan::CtrlF12, scan::AltF12};
    const auto i = std::uint8_t(n - 1);
    return {std::uint8_t(scan::F1 + i), std::uint8_t(scan::ShiftF1 + i), std::uint8_t(scan::CtrlF1 + i),
            std::uint8_t(scan::AltF1 + i)};
}
}  // namespace pckey

// The grey keys with the PC's names for them.
struct NamedPcKey {
    std::string_view name;
    PcKey key;
};
inline constexpr NamedPcKey kGreyKeys[] = {
    {"Up", pckey::kUp},     {"Down", pckey::kDown}, {"Left", pckey::kLeft}, {"Right", pckey::kRight},
    {"Home", pckey::kHome}, {"End", pckey::kEnd},   {"PgUp", pckey::kPgUp}, {"PgDn", pckey::kPgDn},
    {"Ins", pckey::kIns},   {"Del", pckey::kDel},
};

// The PC keyboard's main rows: Alt with a key of a row gives the row's first
// code plus the key's place in it. Alt with the digit row has codes of its
// own (Alt+1 is 120); the letter rows' codes are the keys' own scan codes.
struct MainKeyRow {
    std::string_view plain, shifted;
    std::uint8_t firstAltCode;
};
inline constexpr MainKeyRow kMainKeyRows[] = {
    {"1234567890-=", "!@#$%^&*()_+", scan::Alt1},
    {"qwertyuiop[]", "QWERTYUIOP{}", scan::AltQ},
    {"asdfghjkl;'`", "ASDFGHJKL:\"~", 30},
    {"\\zxcvbnm,./", "|ZXCVBNM<>?", 43},
};

// True for the code of Alt with a letter (Alt+Q is 16, Alt+A 30, Alt+M 50);
// the codes between them are Alt with punctuation or Enter.
constexpr bool isAltLetter(std::uint8_t code) {
    for (std::size_t r = 1; r < std::size(kMainKeyRows); ++r) {
        const MainKeyRow& row = kMainKeyRows[r];
        if (code < row.firstAltCode || code >= row.firstAltCode + row.plain.size()) continue;
        const char c = row.plain[code - row.firstAltCode];
        return c >= 'a' && c <= 'z';
    }
    return false;
}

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
