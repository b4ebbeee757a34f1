// Fixed screens as data: each line of a script says what is printed, how
// the print ends and, where the cursor moves first, the row and column:
//     at(6, 1, "┌──┐"),      the cursor to row 6, column 1, then the text
//     {"│  │"},             the text where the cursor stands, then a newline
//     {"║ ", PrintEnd::Stay}, the text, the cursor stays after it
#pragma once

#include <span>
#include <string_view>

#include "console/Console.h"

namespace kestravo {

struct ScriptLine {
    std::string_view text;
    PrintEnd end = PrintEnd::Newline;
    int row = 0;  // 0: the output goes on where the cursor stands
    int col = 0;
};

// A line printed after moving the cursor to the row and column.
constexpr ScriptLine at(int row, int col, std::string_view text, PrintEnd end = PrintEnd::Newline) {
    return {text, end, row, col};
}

// Prints the lines in order, moving the cursor first where a line names a
// row and column.
void runScript(Console& console, std::span<const ScriptLine> lines);

}  // namespace kestravo
