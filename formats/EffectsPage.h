// The plain-text page of one scenario's effects in the units asked for, in
// place of the three report screens, which stay in miles, feet, mph and
// rad: every figure the screens give (the prompt doses with their effects,
// the early fallout contours with their areas, the other parameters), each
// converted once from the figure computed by the catalogue's factors and
// written to three significant digits, within 80 columns, then the sources
// and the caveats of the answer, wrapped.
#pragma once

#include <string>

#include "assess/Answer.h"
#include "request/Catalogue.h"

namespace kestravo {

std::string effectsPage(const Answer& answer, catalogue::Units units);

}  // namespace kestravo
