// Fixed screens as data: each line of a script says what is printed, how
// the print ends and, where the cursor moves first, the row and column:
//     at(6, 1, "┌──┐"),      the cursor to row 6, column 1, then the text
//     {"│  │"},             the text where the cursor stands, then a newline
//     {"║ ", PrintEnd::Stay}, the text, the cursor stays after it
// The texts are written in UTF-8 and turned into code page 437 bytes when the
// program is compiled, so printing a script decodes nothing.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "console/Console.h"
#include "console/Cp437.h"

namespace kestravo {

class ScriptLine {
public:
    // A script line holds at most one row of characters.
    static constexpr std::size_t kCapacity = 80;

    consteval ScriptLine(std::string_view utf8, PrintEnd end = PrintEnd::Newline, int row = 0, int col = 0)
        : end(end), row(row), col(col) {
        // A text longer than a row does not compile: a throw cannot be
        // evaluated at compile time.
        std::array<char, 4 * kCapacity> decoded{};
        if (utf8.size() > decoded.size()) throw "a script line holds at most one row";
        const std::size_t n = cp437::fromUtf8(utf8, decoded.data());
        if (n > kCapacity) throw "a script line holds at most one row";
        for (std::size_t i = 0; i < n; ++i) bytes_[i] = decoded[i];
        size_ = std::uint8_t(n);
    }

    // The text in code page 437 bytes.
    constexpr std::string_view bytes() const { return std::string_view(bytes_.data(), size_); }

    PrintEnd end;
    int row;  // 0: the output goes on where the cursor stands
    int col;

private:
    std::array<char, kCapacity> bytes_{};
    std::uint8_t size_ = 0;
};

// A line printed after moving the cursor to the row and column.
consteval ScriptLine at(int row, int col, std::string_view text, PrintEnd end = PrintEnd::Newline) {
    return ScriptLine(text, end, row, col);
}

// Prints the lines in order, moving the cursor first where a line names a
// row and column.
void runScript(Console& console, std::span<const ScriptLine> lines);

}  // namespace kestravo
