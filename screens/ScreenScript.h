// Fixed screens as data: each line of a script says what is printed, how
// the print ends and, where the cursor moves first, the row and column:
//     at(6, 1, "┌──┐"),      the cursor to row 6, column 1, then the text
//     {"│  │"},             the text where the cursor stands, then a newline
//     {"║ ", PrintEnd::Stay}, the text, the cursor stays after it
//
// A script or a table of texts is written as a constexpr std::array and
// printed from its packed copy, made when the program is compiled:
//     constexpr std::array<ScriptLine, 11> kMenuLines{{...}};
//     constexpr auto kMenuLinesPacked = packScript<kMenuLines>();
//     constexpr auto kLabelsPacked = packTexts<kLabels>();  (string_views)
// The packed copy holds the characters in one block and each text's place in
// it, and no addresses: in a position-independent program a table of
// string_views is fixed up at every start, on pages the process then holds as
// its own, while the packed one stays plain read-only data.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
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

// Where one text stands in a block of characters.
struct TextPlace {
    std::uint16_t offset = 0;
    std::uint16_t length = 0;
};

// Texts read from a packed block, in order.
class TextList {
public:
    constexpr TextList(std::string_view chars, std::span<const TextPlace> places)
        : chars_(chars), places_(places) {}
    constexpr std::size_t size() const { return places_.size(); }
    constexpr std::string_view operator[](std::size_t i) const {
        return chars_.substr(places_[i].offset, places_[i].length);
    }

private:
    std::string_view chars_;
    std::span<const TextPlace> places_;
};

template <std::size_t Count, std::size_t Bytes>
struct PackedTexts {
    std::array<char, Bytes> chars{};
    std::array<TextPlace, Count> places{};

    constexpr TextList list() const { return {std::string_view(chars.data(), Bytes), places}; }
    constexpr std::size_t size() const { return Count; }
    constexpr std::string_view operator[](std::size_t i) const { return list()[i]; }
};

// How a packed script line ends and where the cursor goes first.
struct LineMove {
    PrintEnd end = PrintEnd::Newline;
    std::uint8_t row = 0;
    std::uint8_t col = 0;
};

template <std::size_t Count, std::size_t Bytes>
struct PackedScript {
    PackedTexts<Count, Bytes> texts;
    std::array<LineMove, Count> moves{};
};

namespace packing {

template <std::size_t Count>
consteval std::size_t totalLength(const std::array<std::string_view, Count>& texts) {
    std::size_t total = 0;
    for (std::string_view text : texts) total += text.size();
    return total;
}

template <std::size_t Count>
consteval std::array<std::string_view, Count> textsOf(const std::array<ScriptLine, Count>& lines) {
    std::array<std::string_view, Count> texts{};
    for (std::size_t i = 0; i < Count; ++i) texts[i] = lines[i].text;
    return texts;
}

template <std::size_t Count, std::size_t Bytes>
consteval PackedTexts<Count, Bytes> pack(const std::array<std::string_view, Count>& texts) {
    static_assert(Bytes <= UINT16_MAX, "a packed block is at most 65535 characters");
    PackedTexts<Count, Bytes> packed;
    std::size_t at = 0;
    for (std::size_t i = 0; i < Count; ++i) {
        packed.places[i] = {std::uint16_t(at), std::uint16_t(texts[i].size())};
        for (char c : texts[i]) packed.chars[at++] = c;
    }
    return packed;
}

}  // namespace packing

// The table of texts (a constexpr std::array of string_views), packed.
template <const auto& Texts>
consteval auto packTexts() {
    return packing::pack<Texts.size(), packing::totalLength(Texts)>(Texts);
}

// The script (a constexpr std::array of ScriptLines), packed.
template <const auto& Lines>
consteval auto packScript() {
    constexpr auto texts = packing::textsOf(Lines);
    constexpr std::size_t count = Lines.size();
    PackedScript<count, packing::totalLength(texts)> script{
        packing::pack<count, packing::totalLength(texts)>(texts), {}};
    for (std::size_t i = 0; i < count; ++i) {
        const ScriptLine& line = Lines[i];
        if (line.row < 0 || line.row > 255 || line.col < 0 || line.col > 255)
            throw "a row or column out of range";
        script.moves[i] = {line.end, std::uint8_t(line.row), std::uint8_t(line.col)};
    }
    return script;
}

// Prints the lines in order, moving the cursor first where a line names a
// row and column.
void runScript(Console& console, TextList texts, std::span<const LineMove> moves);

template <std::size_t Count, std::size_t Bytes>
void runScript(Console& console, const PackedScript<Count, Bytes>& script) {
    runScript(console, script.texts.list(), script.moves);
}

}  // namespace kestravo
