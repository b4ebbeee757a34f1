// The names the reports, the map and the drawing give the figures of a
// contour, so that the JSON, the CSV columns, the map's properties and the
// drawing's data attributes agree.
#pragma once

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "model/Effects.h"
#include "request/Catalogue.h"

namespace kestravo {

// A figure computed in single precision, named by its key.
struct NamedFigure {
    std::string_view name;
    float value = 0;
    catalogue::Figure figure{};
};

inline NamedFigure named(catalogue::Figure figure, float value) {
    return {catalogue::key(figure), value, figure};
}

// The figures of one contour, in the order every report writes them.
inline std::array<NamedFigure, 3> contourFigures(const FalloutContour& c) {
    using catalogue::Figure;
    return {{
        named(Figure::ContourDownwind, c.downwindMiles),
        named(Figure::ContourWidth, c.widthMiles),
        named(Figure::ContourGzWidth, c.gzWidthMiles),
    }};
}

// A figure's name as an XML attribute writes it: hyphens for underscores
// (gz_width_miles is data-gz-width-miles).
inline std::string hyphenated(std::string_view name) {
    std::string out(name);
    std::replace(out.begin(), out.end(), '_', '-');
    return out;
}

}  // namespace kestravo
