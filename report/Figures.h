// The names the reports and the map give the figures of a contour, so that
// the JSON, the CSV columns and the map's properties agree.
#pragma once

#include <array>
#include <string_view>

#include "model/Effects.h"

namespace kestravo {

struct NamedFigure {
    std::string_view name;
    float value = 0;
};

// The figures of one contour, in the order every report writes them.
inline std::array<NamedFigure, 3> contourFigures(const FalloutContour& c) {
    return {{
        {"downwind_miles", c.downwindMiles},
        {"width_miles", c.widthMiles},
        {"gz_width_miles", c.gzWidthMiles},
    }};
}

}  // namespace kestravo
