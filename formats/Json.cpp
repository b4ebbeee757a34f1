/*
 * Turns floats, doubles and texts into JSON tokens. A number passes through shortest() for its
 * text or null, then asFloating() marks a whole one as floating-point. Only number(double) skips
 * that second step, so -140 stays "-140" there.
 */
#include "formats/Json.h"

#include "request/ScenarioFields.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace kestravo::json {

namespace {

// The shortest text of the value into `text` (room for 64), its end returned.
template <typename Float>
char* shortest(Float value, char* text) {
    if (!std::isfinite(value)) return std::copy_n("null", 4, text);
    if (value == 0) value = 0;  // -0 too
    const auto [end, error] = std::to_chars(text, text + 64, value);
    if (error != std::errc{}) return std::copy_n("null", 4, text);
    return end;
}

// ".0" after a whole number written without a point or an exponent.
char* asFloating(char* text, char* end) {
    // A finite value's text starts with a digit or a minus, so an 'n' can only be null.
    if (*text == 'n') return end;  // null
    for (const char* c = text; c != end; ++c) {
        // 100000 comes as "1e+05", and ".0" after an exponent would not be a number.
        if (*c == '.' || *c == 'e') return end;
    }
    *end++ = '.';
    *end++ = '0';
    return end;
}

}  // namespace

void appendNumber(std::string& out, float value) {
    // 64 for shortest(), and room for the two characters asFloating() may add.
    char text[68];
    out.append(text, asFloating(text, shortest(value, text)));
}

void appendNumber(std::string& out, double value) {
    char text[68];
    out.append(text, asFloating(text, shortest(value, text)));
}

std::string number(float value) {
    std::string out;
    appendNumber(out, value);
    return out;
}

std::string number(double value) {
    char text[64];
    return std::string(text, shortest(value, text));
}

void appendString(std::string& out, std::string_view text) {
    out += '"';
    appendEscaped(out, text, "\\u00", '"', false);
    out += '"';
}

std::string string(std::string_view text) {
    std::string out;
    appendString(out, text);
    return out;
}

}  // namespace kestravo::json
