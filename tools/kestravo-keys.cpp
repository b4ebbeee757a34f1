// kestravo-keys: shows what the program makes of each key pressed, so that a
// user whose terminal sends something unusual can see it and report it.
// Each key is one line: the PC key it decodes to, and its code (a character
// byte of code page 437, or 0 and an extended key's scan code). Ctrl+C twice
// in a row ends it.
#include <clocale>
#include <cstdio>
#include <string>

#include "console/Console.h"
#include "console/Cp437.h"
#include "terminal/RunOnTerminal.h"

namespace {

using kestravo::Console;
using kestravo::Key;
using kestravo::PrintEnd;
namespace scan = kestravo::scan;

std::string numbered(const char* prefix, int n) { return prefix + std::to_string(n); }

// The PC's name of an extended key.
std::string scanName(std::uint8_t code) {
    if (code >= scan::F1 && code <= scan::F10) return numbered("F", code - scan::F1 + 1);
    if (code >= scan::ShiftF1 && code < scan::ShiftF1 + 10)
        return numbered("Shift+F", code - scan::ShiftF1 + 1);
    if (code >= scan::CtrlF1 && code < scan::CtrlF1 + 10) return numbered("Ctrl+F", code - scan::CtrlF1 + 1);
    if (code >= scan::AltF1 && code < scan::AltF1 + 10) return numbered("Alt+F", code - scan::AltF1 + 1);
    for (const kestravo::MainKeyRow& row : kestravo::kMainKeyRows) {
        if (code >= row.firstAltCode && code < row.firstAltCode + row.plain.size()) {
            return std::string("Alt+") + row.plain[code - row.firstAltCode];
        }
    }
    switch (code) {
    case scan::AltEsc:
        return "Alt+Esc";
    case scan::Ctrl2:
        return "Ctrl+2";
    case scan::AltBackspace:
        return "Alt+Backspace";
    case scan::ShiftTab:
        return "Shift+Tab";
    case scan::AltEnter:
        return "Alt+Enter";
    case scan::Home:
        return "Home";
    case scan::Up:
        return "Up";
    case scan::PgUp:
        return "PgUp";
    case scan::Left:
        return "Left";
    case scan::Right:
        return "Right";
    case scan::End:
        return "End";
    case scan::Down:
        return "Down";
    case scan::PgDn:
        return "PgDn";
    case scan::Ins:
        return "Ins";
    case scan::Del:
        return "Del";
    case scan::CtrlLeft:
        return "Ctrl+Left";
    case scan::CtrlRight:
        return "Ctrl+Right";
    case scan::CtrlEnd:
        return "Ctrl+End";
    case scan::CtrlPgDn:
        return "Ctrl+PgDn";
    case scan::CtrlHome:
        return "Ctrl+Home";
    case scan::CtrlPgUp:
        return "Ctrl+PgUp";
    case scan::F11:
        return "F11";
    case scan::F12:
        return "F12";
    case scan::ShiftF11:
        return "Shift+F11";
    case scan::ShiftF12:
        return "Shift+F12";
    case scan::CtrlF11:
        return "Ctrl+F11";
    case scan::CtrlF12:
        return "Ctrl+F12";
    case scan::AltF11:
        return "Alt+F11";
    case scan::AltF12:
        return "Alt+F12";
    case scan::CtrlUp:
        return "Ctrl+Up";
    case scan::CtrlDown:
        return "Ctrl+Down";
    case scan::CtrlIns:
        return "Ctrl+Ins";
    case scan::CtrlDel:
        return "Ctrl+Del";
    case scan::AltHome:
        return "Alt+Home";
    case scan::AltUp:
        return "Alt+Up";
    case scan::AltPgUp:
        return "Alt+PgUp";
    case scan::AltLeft:
        return "Alt+Left";
    case scan::AltRight:
        return "Alt+Right";
    case scan::AltEnd:
        return "Alt+End";
    case scan::AltDown:
        return "Alt+Down";
    case scan::AltPgDn:
        return "Alt+PgDn";
    case scan::AltIns:
        return "Alt+Ins";
    case scan::AltDel:
        return "Alt+Del";
    default:
        return "extended key";
    }
}

// The PC's name of a character key.
std::string charName(std::uint8_t code) {
    switch (code) {
    case 8:
        return "Backspace (Ctrl+H)";
    case 9:
        return "Tab (Ctrl+I)";
    case 13:
        return "Enter (Ctrl+M)";
    case 27:
        return "Esc";
    case 127:
        return "Ctrl+Backspace";
    default:
        break;
    }
    if (code < 32) return std::string("Ctrl+") + char('@' + code);
    return "'" + kestravo::cp437::toUtf8(std::string(1, char(code))) + "'";
}

std::string describe(const Key& key) {
    char code[32];
    switch (key.kind) {
    case Key::Kind::Char:
        std::snprintf(code, sizeof code, "character %3u", unsigned(key.code));
        return std::string(code) + "   " + charName(key.code);
    case Key::Kind::Scan:
        std::snprintf(code, sizeof code, "extended 0 %3u", unsigned(key.code));
        return std::string(code) + "  " + scanName(key.code);
    case Key::Kind::Break:
        return "Ctrl+Break";
    case Key::Kind::Refused:
        return "a character code page 437 does not have";
    case Key::Kind::None:
    case Key::Kind::EndOfInput:
        break;
    }
    return {};
}

}  // namespace

int main() {
    std::setlocale(LC_ALL, "");
    return kestravo::runOnTerminal([](Console& console) -> int {
        console.clear();
        console.print("KESTRAVO KEYS: PRESS ANY KEY TO SEE WHAT IT IS.  CTRL+C TWICE ENDS.",
                      PrintEnd::Newline);
        console.print("", PrintEnd::Newline);
        bool breakPressed = false;
        for (;;) {
            const Key key = console.nextKey(kestravo::Moment::KeyWait);
            if (key.kind == Key::Kind::EndOfInput) break;
            if (key.kind == Key::Kind::None) continue;
            console.print(describe(key), PrintEnd::Newline);
            const bool isCtrlC = key == Key::ch(3);
            if (isCtrlC && breakPressed) break;
            breakPressed = isCtrlC;
        }
        kestravo::endProgram(console);
    });
}
