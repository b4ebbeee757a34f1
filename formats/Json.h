// Writing figures and texts as JSON: the reports, the map features and the
// CSV columns all share these.
#pragma once

#include <string>
#include <string_view>

namespace kestravo::json {

// A figure: the shortest decimal text that reads back as the same
// single-precision value, written so that every JSON and CSV reader takes it
// for a floating-point number: a whole number gets ".0" ("0.95", "1.5e-05",
// "150.0", "0.0"). Not a number and the infinities, which no accepted
// scenario produces, are written as null.
std::string number(float value);
void appendNumber(std::string& out, float value);
// The same in double precision, for a value as given (a time, a place).
void appendNumber(std::string& out, double value);
// The shortest decimal text of a double, as it is ("-140", "29.9815"): the
// map's coordinates.
std::string number(double value);
// A JSON string literal, quotes included.
std::string string(std::string_view text);
void appendString(std::string& out, std::string_view text);

}  // namespace kestravo::json
