// Code page 437 conversions: each byte's glyph wherever it stands in a run
// of plain text, and the decoding as it is done when the program is compiled.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

#include "console/Cp437.h"

namespace kestravo {
namespace {

// The code page 437 bytes of a UTF-8 text, decoded in a constant expression.
template <std::size_t N>
struct Decoded {
    std::array<char, N> bytes{};
    std::size_t size = 0;
    constexpr std::string_view view() const { return std::string_view(bytes.data(), size); }
};
template <std::size_t N>
constexpr Decoded<N> decodeAtCompileTime(const char (&utf8)[N]) {
    Decoded<N> out;
    out.size = cp437::fromUtf8(std::string_view(utf8, N - 1), out.bytes.data());
    return out;
}

// Box characters, letters with accents, Greek, ASCII, and a code point the
// code page lacks ('€' becomes '?').
static_assert(decodeAtCompileTime("╔═╗").view() == "\xC9\xCD\xBB");
static_assert(decodeAtCompileTime("│ é ß ░").view() == "\xB3 \x82 \xE1 \xB0");
static_assert(decodeAtCompileTime("A €").view() == "A ?");
static_assert(decodeAtCompileTime("").view().empty());

TEST(Cp437, EveryByteInARunOfPlainTextKeepsItsGlyph) {
    // Plain ASCII is copied eight bytes at a time; each byte that is not
    // (controls, 0x7F, 0x80 and up) must still become its own glyph, at
    // every position of such a block and across two of them.
    for (int b = 0; b < 256; ++b) {
        for (std::size_t at = 0; at < 17; ++at) {
            std::string bytes = "0123456789abcdefgh";
            bytes[at] = char(b);
            std::string expected;
            for (char c : bytes) expected += cp437::utf8Of(std::uint8_t(c));
            ASSERT_EQ(cp437::toUtf8(bytes), expected) << "byte " << b << " at " << at;
        }
    }
}

TEST(Cp437, TextsOfAnyLengthComeBackAsTheyWere) {
    const std::string_view texts[] = {
        "",
        "ONE",
        "EXACTLY8",
        "╔══════════════════════════════════════╗",
        "║ 20 KT ☺ 0.5 MILES ÷ 2 ≈ 0.25 ▲ ║",
        "seventeen chars!!",
    };
    for (std::string_view text : texts) {
        EXPECT_EQ(cp437::toUtf8(cp437::fromUtf8(text)), text) << text;
    }
}

}  // namespace
}  // namespace kestravo
