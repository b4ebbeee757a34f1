/*
 * Draws framed rows through the Console: printPieces writes a row from left to right, and closeRow
 * then returns to it to add the right border.
 */
#include "screens/Frame.h"

namespace kestravo::frame {

void printPieces(Console& console, std::span<const Piece> pieces, PrintEnd end) {
    // An empty span prints nothing, not even the newline in `end`.
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const Piece& piece = pieces[i];
        const PrintEnd pieceEnd = i + 1 == pieces.size() ? end : PrintEnd::Stay;
        switch (piece.kind) {
        case Piece::Kind::Text:
            console.print(piece.text, pieceEnd);
            break;
        case Piece::Kind::FreeNumber:
            console.printNumber(piece.value, pieceEnd);
            break;
        case Piece::Kind::Picture:
            console.printUsing(piece.text, {piece.value}, pieceEnd);
            break;
        }
    }
}

void closeRow(Console& console, int row) {
    // The caller's text may already have taken its newline, so the row must be named.
    console.locate(row, kRightBorderCol);
    console.print("║", PrintEnd::Newline);
}

}  // namespace kestravo::frame
