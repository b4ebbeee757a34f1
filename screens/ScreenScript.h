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
//
// A script's texts are written in UTF-8 and packed as code page 437 bytes, so
// printing a script decodes nothing; a packed table of texts keeps them in
// UTF-8, as written.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "console/Console.h"
#include "console/Cp437.h"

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
    PackedTexts<Count, Bytes> texts;  // in code page 437 bytes
    std::array<LineMove, Count> moves{};
};

namespace packing {

// How the texts are put in the block: as written, or decoded into code page
// 437 bytes.
enum class Encoding { AsWritten, Cp437 };

template <Encoding Enc>
constexpr std::size_t lengthOf(std::string_view text) {
    if constexpr (Enc == Encoding::AsWritten) {
        return text.size();
    } else {
        char* decoded = new char[text.size() + 1];
        const std::size_t n = cp437::fromUtf8(text, decoded);
        delete[] decoded;
        return n;
    }
}

template <Encoding Enc, std::size_t Count>
consteval std::size_t totalLength(const std::array<std::string_view, Count>& texts) {
    std::size_t total = 0;
    for (std::string_view text : texts) total += lengthOf<Enc>(text);
    return total;
}

template <std::size_t Count>
consteval std::array<std::string_view, Count> textsOf(const std::array<ScriptLine, Count>& lines) {
    std::array<std::string_view, Count> texts{};
    for (std::size_t i = 0; i < Count; ++i) texts[i] = lines[i].text;
    return texts;
}

// Run only at compile time, from packTexts() and packScript(), though
// constexpr: g++ 12 refuses packScript's call of it when it is consteval.
template <Encoding Enc, std::size_t Count, std::size_t Bytes>
constexpr PackedTexts<Count, Bytes> pack(const std::array<std::string_view, Count>& texts) {
    static_assert(Bytes <= UINT16_MAX, "a packed block is at most 65535 characters");
    PackedTexts<Count, Bytes> packed;
    std::size_t at = 0;
    for (std::size_t i = 0; i < Count; ++i) {
        std::size_t length = texts[i].size();
        if constexpr (Enc == Encoding::AsWritten) {
            for (std::size_t k = 0; k < length; ++k) packed.chars[at + k] = texts[i][k];
        } else {
            // Decoded in a copy first: the block has room for the bytes, not
            // for the text as written.
            char* decoded = new char[texts[i].size() + 1];
            length = cp437::fromUtf8(texts[i], decoded);
            for (std::size_t k = 0; k < length; ++k) packed.chars[at + k] = decoded[k];
            delete[] decoded;
        }
        packed.places[i] = {std::uint16_t(at), std::uint16_t(length)};
        at += length;
    }
    return packed;
}

}  // namespace packing

// The table of texts (a constexpr std::array of string_views), packed as
// written.
template <const auto& Texts>
consteval auto packTexts() {
    using packing::Encoding;
    return packing::pack<Encoding::AsWritten, Texts.size(), packing::totalLength<Encoding::AsWritten>(Texts)>(
        Texts);
}

// The script (a constexpr std::array of ScriptLines), packed, its texts in
// code page 437 bytes.
template <const auto& Lines>
consteval auto packScript() {
    using packing::Encoding;
    constexpr auto texts = packing::textsOf(Lines);
    constexpr std::size_t count = Lines.size();
    constexpr std::size_t bytes = packing::totalLength<Encoding::Cp437>(texts);
    PackedScript<count, bytes> script{packing::pack<Encoding::Cp437, count, bytes>(texts), {}};
    for (std::size_t i = 0; i < count; ++i) {
        const ScriptLine& line = Lines[i];
        if (line.row < 0 || line.row > 255 || line.col < 0 || line.col > 255)
            throw "a row or column out of range";
        script.moves[i] = {line.end, std::uint8_t(line.row), std::uint8_t(line.col)};
    }
    return script;
}

// Prints the lines in order, their texts in code page 437 bytes, moving the
// cursor first where a line names a row and column.
void runScript(Console& console, TextList bytes, std::span<const LineMove> moves);

template <std::size_t Count, std::size_t Bytes>
void runScript(Console& console, const PackedScript<Count, Bytes>& script) {
    runScript(console, script.texts.list(), script.moves);
}

}  // namespace kestravo
