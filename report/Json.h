// Writing figures and texts as JSON: the reports, the map features and the
// CSV columns all share these.
#pragma once

#include <string>
#include <string_view>

namespace kestravo::json {

// The shortest decimal text that reads back as the same single-precision
// value ("0.95", "1.5e-05", "150"). Not a number and the infinities, which no
// accepted scenario produces, are written as null.
std::string number(float value);
// The same for a double (the map's coordinates).
std::string number(double value);
// A JSON string literal, quotes included.
std::string string(std::string_view text);

}  // namespace kestravo::json
