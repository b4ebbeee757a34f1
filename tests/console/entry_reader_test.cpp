#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "console/EntryReader.h"

namespace kestravo {
namespace {

using Outcome = NumberReading::Outcome;

const char* outcomeName(Outcome outcome) {
    switch (outcome) {
    case Outcome::Value:
        return "Value";
    case Outcome::Redo:
        return "Redo";
    case Outcome::Overflow:
        return "Overflow";
    case Outcome::TypeMismatch:
        return "TypeMismatch";
    }
    return "?";
}

struct NumberCase {
    std::string entry;
    float value;  // the exact single-precision result
};

struct RefusalCase {
    std::string entry;
    Outcome outcome;
};

void expectValues(const std::vector<NumberCase>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE("entry \"" + c.entry + "\"");
        const NumberReading reading = readNumberEntry(c.entry);
        ASSERT_EQ(outcomeName(reading.outcome), std::string("Value"));
        EXPECT_EQ(reading.value, c.value);
        // There is no negative zero: "-0" and underflows read as plain 0.
        if (c.value == 0.0f) {
            EXPECT_FALSE(std::signbit(reading.value));
        }
    }
}

void expectRefusals(const std::vector<RefusalCase>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE("entry \"" + c.entry + "\"");
        EXPECT_EQ(outcomeName(readNumberEntry(c.entry).outcome), std::string(outcomeName(c.outcome)));
    }
}

TEST(NumberEntry, DocumentedExamples) {
    expectValues({{"", 0.0f}, {"1e3", 1000.0f}, {"-.5", -0.5f}, {"&H10", 16.0f}, {" 1 5 ", 15.0f}});
    expectRefusals({{"20 KT", Outcome::Redo},
                    {"1,2", Outcome::Redo},
                    {"abc", Outcome::Redo},
                    {"1E39", Outcome::Overflow}});
}

TEST(NumberEntry, DecimalForms) {
    expectValues({
        // blanks (spaces and tabs) count for nothing anywhere in a decimal number
        {"- 1 . 5 e 1", -15.0f},
        {"\t7\t", 7.0f},
        {"1 2 3", 123.0f},
        {"1E - 2", 0.01f},
        // sign, point, either side of the point empty
        {"+5", 5.0f},
        {"-20", -20.0f},
        {"1.", 1.0f},
        {".25", 0.25f},
        {"007", 7.0f},
        // exponent letters in either case, optional sign, no digits means 0
        {"2d2", 200.0f},
        {"2D-2", 0.02f},
        {"1.5E+3", 1500.0f},
        {"1E", 1.0f},
        {"1e+", 1.0f},
        {"3e-", 3.0f},
        // no digits at all gives 0
        {"   ", 0.0f},
        {"\t", 0.0f},
        {"+", 0.0f},
        {"-", 0.0f},
        {".", 0.0f},
        {"-.", 0.0f},
        {"E5", 0.0f},
        {"-0", 0.0f},
        {"-0.000", 0.0f},
    });
}

TEST(NumberEntry, TrailingTextRefuses) {
    expectRefusals({
        {"1.2.3", Outcome::Redo},
        {"1..2", Outcome::Redo},
        {"1e3e3", Outcome::Redo},
        {"1e3.5", Outcome::Redo},
        {"1-2", Outcome::Redo},
        {"--1", Outcome::Redo},
        {"1,", Outcome::Redo},
        {",", Outcome::Redo},
        {"x1", Outcome::Redo},
        {"15 mph", Outcome::Redo},
    });
}

TEST(NumberEntry, SignificantDigitsAndDoubleRounding) {
    expectValues({
        // 16777217 lies halfway between two singles; what decides is whether the
        // double reached first is above it or exactly on it (then ties to even).
        {"16777217.0000000019", 16777218.0f},
        // The 19th significant digit is dropped, so the double lands on 16777217.
        {"16777217.00000000189", 16777216.0f},
        // Leading zeros are not significant digits.
        {"0000000000000000016777217.0000000019", 16777218.0f},
        // Rounding to double first, then to single, lands on the tie.
        {"16777217.000000001", 16777216.0f},
        // Digits beyond the 18th before the point still scale the value.
        {"1" + std::string(30, '0'), 1e30f},
        {"0." + std::string(30, '0') + "1", 1e-31f},
    });
}

// The double a value was rounded from is kept beside the single, for a
// value converted before it is rounded (a windspeed given in km/h).
TEST(NumberEntry, TheDoubleBeforeTheSingle) {
    const struct {
        std::string entry;
        double exact;
    } cases[] = {
        {"46.670976", 46.670976},
        {"16777217.0000000019", 16777217.000000002},
        {"-0.1", -0.1},
        {"1E-70", 0},
        {"&H10", 16},
        {" 1 5 ", 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("entry \"" + c.entry + "\"");
        const NumberReading reading = readNumberEntry(c.entry);
        ASSERT_EQ(outcomeName(reading.outcome), std::string("Value"));
        EXPECT_EQ(reading.exact, c.exact);
        EXPECT_EQ(reading.value, float(c.exact));
    }
}

TEST(NumberEntry, SinglePrecisionLimits) {
    expectValues({
        {"1e38", 1e38f},
        {"3.40282356e38", FLT_MAX},
        {"-3.40282356e38", -FLT_MAX},
        {"1.17549435e-38", FLT_MIN},
        // too small for single precision is not an error
        {"1e-45", 1.401298464324817e-45f},
        {"1e-46", 0.0f},
        {"-1e-50", 0.0f},
        {"1e-99999999999999999999", 0.0f},
        {"0e99999", 0.0f},
        {"0" + std::string(200, '0') + "e40", 0.0f},
    });
    expectRefusals({
        {"3.40282357e38", Outcome::Overflow},
        {"-3.40282357e38", Outcome::Overflow},
        {"-1E39", Outcome::Overflow},
        {"1e99999999999999999999", Outcome::Overflow},
        {std::string(40, '9'), Outcome::Overflow},
        {std::string(255, '9'), Outcome::Overflow},
        {"1E39!", Outcome::Overflow},
        {"1E39#", Outcome::Overflow},
        {" 1 E 3 9 ", Outcome::Overflow},
        // the form of the entry is judged before its value
        {"1E39%", Outcome::TypeMismatch},
        {"1E39&", Outcome::TypeMismatch},
        {std::string(40, '9') + "%", Outcome::TypeMismatch},
        {"1E39x", Outcome::Redo},
        {"1e39abc", Outcome::Redo},
        {"1e39 x", Outcome::Redo},
        {"1e39#x", Outcome::Redo},
        {"1e39,1", Outcome::Redo},
        {"1e39%x", Outcome::TypeMismatch},
    });
}

TEST(NumberEntry, NearTheYieldLimit) {
    // Singles near 200000 are 1/64 apart.
    expectValues({
        {"199999.98", 199999.984375f},
        {"199999.99", 199999.984375f},
        {"199999.992", 199999.984375f},
        {"199999.993", 200000.0f},
        {"199999.995", 200000.0f},
        {"199999.9921875", 200000.0f},  // exactly halfway: ties to even
        {"200000", 200000.0f},
    });
    EXPECT_LT(readNumberEntry("199999.98").value, 200000.0f);
}

TEST(NumberEntry, TypeMarks) {
    expectValues({
        {"1!", 1.0f},
        {"1#", 1.0f},
        {"1.5!", 1.5f},
        {"1e3#", 1000.0f},
        {"2.5D1#", 25.0f},
        {"32767%", 32767.0f},
        {"-32768%", -32768.0f},
        {"1 %", 1.0f},
        {"12 %  ", 12.0f},
        {"2147483647&", 2147483648.0f},
        {"-2147483648&", -2147483648.0f},
        {"00000000000000000000042%", 42.0f},
        {"%", 0.0f},
        {"-!", 0.0f},
    });
    expectRefusals({
        {"32768%", Outcome::TypeMismatch},
        {"-32769%", Outcome::TypeMismatch},
        {"1.0%", Outcome::TypeMismatch},
        {"1.%", Outcome::TypeMismatch},
        {"1e3%", Outcome::TypeMismatch},
        {"1e%", Outcome::TypeMismatch},
        {"2147483648&", Outcome::TypeMismatch},
        {"-2147483649&", Outcome::TypeMismatch},
        {"1.5&", Outcome::TypeMismatch},
        {"99999999999999999999%", Outcome::TypeMismatch},
        {"1.5%x", Outcome::TypeMismatch},
        {"1%%", Outcome::Redo},
        {"1!#", Outcome::Redo},
        {"1!x", Outcome::Redo},
        {"1! 2", Outcome::Redo},
        {"1&H", Outcome::Redo},
        {"5$", Outcome::Redo},
    });
}

TEST(NumberEntry, HexAndOctal) {
    expectValues({
        {"&h1f", 31.0f},
        {"&HfF", 255.0f},
        {"&O17", 15.0f},
        {"&o17", 15.0f},
        {"&17", 15.0f},
        {"  &H10  ", 16.0f},
        {"&H0000000000010", 16.0f},
        {"&H", 0.0f},
        {"&", 0.0f},
        {"&O", 0.0f},
        // up to 16 bits: 16-bit two's complement
        {"&H7FFF", 32767.0f},
        {"&H8000", -32768.0f},
        {"&HFFFF", -1.0f},
        {"&O177777", -1.0f},
        // up to 32 bits: 32-bit two's complement
        {"&H10000", 65536.0f},
        {"&HFFFFFFFF", -1.0f},
        {"&O37777777777", -1.0f},
        {"&H7FFFFFFF", 2147483648.0f},
        // type marks: "%" wants 16 bits, "&" takes the pattern as 32 bits
        {"&HFFFF%", -1.0f},
        {"&HFFFF&", 65535.0f},
        {"&H10!", 16.0f},
        {"&H10#", 16.0f},
        {"&&", 0.0f},
    });
    expectRefusals({
        {"&H100000000", Outcome::Overflow},
        {"&O40000000000", Outcome::Overflow},
        {"&H100000000&", Outcome::Overflow},
        {"&H10000%", Outcome::TypeMismatch},
        // the form first: a mark or text after a number too wide for 32 bits
        {"&H100000000%", Outcome::TypeMismatch},
        {"&H100000000x", Outcome::Redo},
        {"&H100000000 1", Outcome::Redo},
        // blanks are not ignored inside these numbers
        {"&H1 0", Outcome::Redo},
        {"&H 10", Outcome::Redo},
        {"& 17", Outcome::Redo},
        {"&H10 %", Outcome::Redo},
        {"&O8", Outcome::Redo},
        {"&8", Outcome::Redo},
        {"&HG", Outcome::Redo},
        {"&H1.5", Outcome::Redo},
        {"&H1E3x", Outcome::Redo},
        {"&H10,1", Outcome::Redo},
        // a sign belongs to decimal numbers only
        {"-&H10", Outcome::Redo},
        {"+&O7", Outcome::Redo},
    });
}

struct TextCase {
    std::string entry;
    bool accepted;
    std::string value;  // when accepted
};

TEST(TextEntry, ReadingRules) {
    const std::vector<TextCase> cases = {
        {"", true, ""},
        {"   ", true, ""},
        {"\t \t", true, ""},
        {"  q  ", true, "q"},
        {"\tq", true, "q"},
        {"Q", true, "Q"},
        {"two words  ", true, "two words"},
        {"q\t", true, "q\t"},  // only trailing spaces are removed
        {"a\"b\"", true, "a\"b\""},
        {"\xe9t\xe9 ", true, "\xe9t\xe9"},  // code page 437 bytes pass through
        // quoted: blanks and commas kept, only blanks after the closing quote
        {"\"1,2\"", true, "1,2"},
        {"  \"  a, b  \"  ", true, "  a, b  "},
        {"\"open to the end ", true, "open to the end "},
        {"\"\"", true, ""},
        {"\"", true, ""},
        {"\"x\"\t", true, "x"},
        {"\"x\" y", false, ""},
        {"\"x\",", false, ""},
        {"\"x\"\"", false, ""},
        // a comma refuses an unquoted entry
        {"1,2", false, ""},
        {",", false, ""},
        {"q,", false, ""},
        {"  ,q", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("entry \"" + c.entry + "\"");
        const TextReading reading = readTextEntry(c.entry);
        ASSERT_EQ(reading.accepted, c.accepted);
        if (c.accepted) {
            EXPECT_EQ(reading.value, c.value);
        }
    }
}

}  // namespace
}  // namespace kestravo
