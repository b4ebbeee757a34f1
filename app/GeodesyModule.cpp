// kestravo-geodesy.so: GeographicLib's geodesic problems for the program's
// maps (app/Geodesy.cpp loads it), so that the program itself does not load
// GeographicLib.
#include "plume/Geodesy.h"

extern "C" __attribute__((visibility("default"))) const kestravo::plume::Geodesy* kestravo_geodesy() {
    return &kestravo::plume::wgs84Geodesy();
}
