// Number texts: the free number format and picture formatting ("###.##").
//
// Pure functions, no Console involved. Digits always come from the exact
// stored single-precision value: its decimal expansion to 16 significant
// digits, then rounded half away from zero (to 7 significant digits in free
// format, to the picture's decimal places through a picture).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kestravo {

// Free format: sign position, digits, one trailing blank (" 20 ", "-1.5 ",
// " .5 ", " 1.234568E+07 ").
std::string formatFree(float value);

// Each value through the picture, one after the other, literal characters
// included. std::nullopt for a picture with no numeric field or with a
// field longer than kMaxPictureField characters.
std::optional<std::string> formatUsing(std::string_view picture, std::span<const float> values);

// The longest numeric field a picture may hold, its point included.
inline constexpr std::size_t kMaxPictureField = 24;

}  // namespace kestravo
