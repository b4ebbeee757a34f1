/*
 * Prints a packed script, pairing texts with moves by index, so there must be a text for each
 * move.
 */
#include "screens/ScreenScript.h"

namespace kestravo {

void runScript(Console& console, TextList bytes, std::span<const LineMove> moves) {
    for (std::size_t i = 0; i < moves.size(); ++i) {
        if (moves[i].row != 0) console.locate(moves[i].row, moves[i].col);
        console.printBytes(bytes[i], moves[i].end);
    }
}

}  // namespace kestravo
