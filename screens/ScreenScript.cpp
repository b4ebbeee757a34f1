#include "screens/ScreenScript.h"

namespace kestravo {

void runScript(Console& console, std::span<const ScriptLine> lines) {
    for (const ScriptLine& line : lines) {
        if (line.row != 0) console.locate(line.row, line.col);
        console.printBytes(line.bytes(), line.end);
    }
}

}  // namespace kestravo
