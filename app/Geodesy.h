// The program's geodesy (plume/Geodesy.h): GeographicLib's table, loaded
// from the private shared object kestravo-geodesy.so the first time it is
// needed.
#pragma once

#include <stdexcept>

namespace kestravo {

// The shared object could not be loaded: its path and the loader's reason,
// in one line.
class GeodesyUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace kestravo
