/*
 * Turns numbers and text into JSON tokens for the report writers. Both number overloads share one
 * template, so a float and a double differ only in how many digits they need to read back exactly.
 */
#include "report/Json.h"

#include <charconv>
#include <cmath>

namespace kestravo::json {

namespace {

template <typename Float>
std::string shortest(Float value) {
    if (!std::isfinite(value)) return "null";
    if (value == 0) return "0";  // -0 too
    char text[64];
    // Without a precision, to_chars picks the fewest digits that read back to the same Float, so
    // the float 0.1 gives 0.1 and not its longer double digits.
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    if (error != std::errc{}) return "null";
    return std::string(text, end);
}

}  // namespace

std::string number(float value) { return shortest(value); }
std::string number(double value) { return shortest(value); }

std::string string(std::string_view text) {
    std::string out = "\"";
    for (const char ch : text) {
        // Where char is signed, a UTF-8 byte of 0x80 or above would be negative and fall into the
        // control branch below; as unsigned char it passes through unchanged.
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                static constexpr char kHex[] = "0123456789abcdef";
                out += "\\u00";
                out += kHex[c >> 4];
                out += kHex[c & 15];
            } else {
                out += ch;
            }
        }
    }
    out += '"';
    return out;
}

}  // namespace kestravo::json
