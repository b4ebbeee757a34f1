// The fallout options of the command line: times, a stay, a dose budget,
// the fission fraction, the terrain, a shelter and a point. Read and checked
// before anything is computed; a bad value gives the line for standard error
// (without "kestravo: ") naming the option, the value and what is accepted.
#pragma once

#include <optional>
#include <string>
#include <variant>

#include "plume/FalloutPlace.h"
#include "plume/Sphere.h"
#include "model/Fallout.h"

namespace kestravo {

// The values getopt_long gives these options (beyond the characters and the
// other long options).
enum FalloutOption : int {
    kTimeOption = 300,
    kStayOption,
    kDoseLimitOption,
    kFissionOption,
    kTerrainOption,
    kShelterOption,
    kPointOption,
    kPointAtOption,
};

// The options' texts as given; a repeated option keeps its last value.
struct FalloutOptionTexts {
    std::optional<std::string> time, stay, doseLimit, fission, terrain, shelter, point, pointAt;
    // Keeps the value of one of the options above; false for any other option.
    bool keep(int option, const char* value);
};

struct FalloutRequest {
    double fissionFraction = 1;  // 0 < F <= 1
    double terrainFactor = 1;    // 0 < T <= 1
    std::optional<double> timeHours;
    struct Stay {
        double startHours = 0;  // 0 or more: the laws start at 0.5 h or the arrival
        double endHours = 0;    // after the start, at most 5000 h, or infinite
    };
    std::optional<Stay> stay;
    std::optional<double> doseLimitR;
    // The shelter's name ("basement", or "PF 40" for a protection factor)
    // and its range of transmission factors.
    std::optional<fallout::Shelter> shelter;
    std::string shelterName;
    struct Point {
        plume::PlumePoint plume;
        std::optional<plume::LonLat> at;  // given on the map
    };
    std::optional<Point> point;

    bool given = false;  // whether any of these options was given
    // What the factors take off every H+1 rate: F * T.
    double rateFactor() const { return fissionFraction * terrainFactor; }
};

// The request the texts make, or the error line. groundZero is the map's
// ground zero, when --at was given; --point-at needs it.
std::variant<FalloutRequest, std::string> readFalloutOptions(const FalloutOptionTexts& texts,
                                                             const std::optional<GroundZero>& groundZero);

// Whether --at and --bearing may be given without --format geojson: they
// place the point of --point-at.
inline bool placesAPoint(const FalloutOptionTexts& texts) { return texts.pointAt.has_value(); }

}  // namespace kestravo
