// Pieces shared by the framed screens: the two full-width border lines, the
// right border drawn on its own after a row's newline, and rows built from
// literal texts and figures.
#pragma once

#include <span>
#include <string_view>

#include "console/Console.h"

namespace kestravo::frame {

// The frame spans columns 1 to 79; its right edge stands in column 79.
inline constexpr int kRightBorderCol = 79;

inline constexpr std::string_view kTopBorder =
    "╔═════════════════════════════════════════════════════════════════════════════╗";
inline constexpr std::string_view kBottomBorder =
    "╚═════════════════════════════════════════════════════════════════════════════╝";

// One item of a row: a literal text, a figure in free format, or a figure
// through a picture.
struct Piece {
    enum class Kind { Text, FreeNumber, Picture };
    Kind kind;
    std::string_view text;  // the literal, or the picture
    float value = 0;
};

inline Piece text(std::string_view literal) { return {Piece::Kind::Text, literal, 0}; }
inline Piece freeNumber(float value) { return {Piece::Kind::FreeNumber, {}, value}; }
inline Piece picture(std::string_view pictureText, float value) {
    return {Piece::Kind::Picture, pictureText, value};
}

// Prints the pieces one after the other; the last one ends with `end`, every
// other one stays.
void printPieces(Console& console, std::span<const Piece> pieces, PrintEnd end);

// Goes back to column 79 of `row` and draws the frame's right edge there,
// then takes a newline.
void closeRow(Console& console, int row);

}  // namespace kestravo::frame
