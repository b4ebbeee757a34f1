// Fixed screens as data: each line of a script says where the cursor goes
// (or that the output goes on at the cursor), what is printed and how the
// print ends.
#pragma once

#include <span>
#include <string_view>

#include "console/Console.h"

namespace kestravo {

struct ScriptLine {
    int row = 0;  // 0: the output goes on where the cursor stands
    int col = 0;
    std::string_view text;
    PrintEnd end = PrintEnd::Newline;
};

// Prints the lines in order, moving the cursor first where a line names a
// row and column.
void runScript(Console& console, std::span<const ScriptLine> lines);

}  // namespace kestravo
