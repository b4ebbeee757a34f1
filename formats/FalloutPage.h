// The plain-text page "Fallout over time" of one scenario, within 80
// columns: the place asked about first, as a short block with its best
// estimate beside its band and its decay table; then the contours' tips in
// tables that fit, outdoors and in the shelter; then the marks' meanings
// and the sources, wrapped. A figure made from an open end of a band is
// said as the bound it is, a dose counted from 0.5 h says so, and a time
// past the laws' 5000 hours is marked.
#pragma once

#include <string>

#include "assess/Answer.h"

namespace kestravo {

inline constexpr std::size_t kFalloutPageColumns = 80;

std::string falloutPage(const FalloutRequest& request, const Scenario& scenario, const EffectsResult& effects,
                        const FalloutAnswer& answer);

}  // namespace kestravo
