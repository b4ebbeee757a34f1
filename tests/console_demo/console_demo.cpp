// A small program on the Console alone, for the tests that run it in a real
// terminal: a framed screen of box characters that fills all 80 columns and
// row 25, a text entry, a key wait, a few scrolls of the text window and a
// number entry, then the normal end.
#include <clocale>
#include <string>

#include "console/Console.h"
#include "support/ScreenText.h"
#include "terminal/RunOnTerminal.h"

namespace {

using kestravo::Console;
using kestravo::PrintEnd;
using kestravo::testing::repeated;

void drawFrame(Console& console) {
    console.clear();
    console.print("╔" + repeated("═", 78) + "╗", PrintEnd::Stay);
    console.print("║ CONSOLE DEMO" + std::string(65, ' ') + "║", PrintEnd::Stay);
    console.print("╟" + repeated("─", 78) + "╢", PrintEnd::Stay);
    console.print("║ ░▒▓█ ┌┬┐├┼┤└┴┘ │ ╔╦╗╠╬╣╚╩╝ ║ éàü" + std::string(45, ' ') + "║", PrintEnd::Stay);
    for (int row = 5; row <= 18; ++row) {
        std::string text = "║ ROW " + std::to_string(row) + " ";
        text += repeated(std::string(1, char('A' + row)), row * 3);
        text += std::string(79 - (text.size() - 2), ' ');  // "║" takes 3 bytes for its one column
        console.print(text + "║", PrintEnd::Stay);
    }
    console.print("╚" + repeated("═", 78) + "╝", PrintEnd::Stay);
    console.locate(25, 1);
    console.print("ROW 25 STAYS " + repeated("─", 67), PrintEnd::Stay);
}

}  // namespace

int main() {
    std::setlocale(LC_ALL, "");
    return kestravo::runOnTerminal([](Console& console) -> int {
        drawFrame(console);
        console.locate(20, 1);
        const std::string word = console.inputText("TYPE A WORD");
        console.print("ENTRY: [" + word + "]", PrintEnd::Newline);
        kestravo::promptAnyKey(console);
        console.locate(24, 1);
        for (int line = 1; line <= 5; ++line) {
            console.print("SCROLLED LINE " + std::to_string(line), PrintEnd::Newline);
        }
        const float number = console.inputNumber("A NUMBER");
        console.print("NUMBER:", PrintEnd::Stay);
        console.printNumber(number, PrintEnd::Newline);
        kestravo::endProgram(console);
    });
}
