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

// The PC's name of an extended key.
std::string scanName(std::uint8_t code) {
    const auto modified = [code](std::string_view name, const kestravo::PcKey& key) -> std::string {
        if (code == key.plain) return std::string(name);
        if (code == key.shift) return "Shift+" + std::string(name);
        if (code == key.ctrl) return "Ctrl+" + std::string(name);
        if (code == key.alt) return "Alt+" + std::string(name);
        return {};
    };
    for (int n = 1; n <= 12; ++n) {
        const std::string name = modified("F" + std::to_string(n), kestravo::pckey::functionKey(n));
        if (!name.empty()) return name;
    }
    for (const kestravo::NamedPcKey& grey : kestravo::kGreyKeys) {
        const std::string name = modified(grey.name, grey.key);
        if (!name.empty()) return name;
    }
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
