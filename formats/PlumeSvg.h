// The fallout plume as a drawing: the eight idealized contours of the early
// fallout table, to scale, as a standalone SVG 1.1 document; a sweep draws
// one plume per row, all on one scale.
#pragma once

#include <string>
#include <vector>

#include "assess/Answer.h"
#include "model/Effects.h"
#include "request/Catalogue.h"

namespace kestravo {

// One plume per answer, with its arrival isochrones, and with the fallout
// options its point labelled with its name and best estimate, and the
// rates at the time asked for under the labels; lengths and rates in the
// units asked for. The caveats are said in the drawing's <desc>, with the
// version and the sources.
std::string plumeSvg(const std::vector<Answer>& answers, catalogue::Units units = {},
                     const Caveats& caveats = {});
// One plume without the fallout options.
std::string plumeSvg(const Scenario& scenario, const EffectsResult& effects);

}  // namespace kestravo
