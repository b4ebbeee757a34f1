// libkestravo's geodesy: GeographicLib linked in (see plume/Geodesy.h for
// why this file defines nothing else).
#include "plume/Geodesy.h"

namespace kestravo::plume {

const Geodesy& geodesy() { return wgs84Geodesy(); }

}  // namespace kestravo::plume
