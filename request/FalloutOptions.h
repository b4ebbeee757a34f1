// The fallout options of the command line: times, a stay, a dose budget,
// the length of a stay to enter for, a rate to fall below, the fission
// fraction, the terrain, a shelter and a point. Read and checked
// before anything is computed; a bad value gives the line for standard error
// (without "kestravo: ") naming the option (or a scenario record's key), the
// value and what is accepted.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "assess/Question.h"
#include "plume/Sphere.h"
#include "request/Catalogue.h"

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
    kStayForOption,
    kRateBelowOption,
};

// The options' texts as given; a repeated option keeps its last value.
struct FalloutOptionTexts {
    std::optional<std::string> time, stay, doseLimit, fission, terrain, shelter, point, pointAt, stayFor,
        rateBelow;
    // A scenario record's halves of --stay START,END, --point DOWN,CROSS and
    // --point-at LAT,LON, each over the same half of its option.
    std::optional<std::string> stayStart, stayEnd, pointDown, pointCross, pointLat, pointLon;
    // Keeps the value of one of the options above; false for any other option.
    bool keep(int option, const char* value);
};

// The units each value is given in: the command line's (--units,
// --dose-unit) for an option, a key's own for a scenario file's value
// (point_downwind_km, dose_limit_gy). Each is converted once into the laws'
// miles, rad and R/hr.
struct FalloutUnits {
    catalogue::Units downwind, crosswind, doseLimit, rateBelow;
    static FalloutUnits all(catalogue::Units units) { return {units, units, units, units}; }
};

// The keys a scenario record gave its values under, as written (time_h,
// dose_limit_gy, point.downwind_km, shelter_name): a value of the record is
// refused under its key, with the value as the record gave it and what the
// key accepts, in its units. A value without a key is the command line's,
// refused under its option.
struct FalloutKeys {
    std::string_view time, stayStart, stayEnd, doseLimit, stayFor, rateBelow, fission, terrain, shelter,
        pointDown, pointCross, pointLat, pointLon;
    // The key of the value of `figure`; nullptr for a figure no fallout
    // value is.
    std::string_view* of(catalogue::Figure figure);
};

// The request the texts make, in the laws' units, or the error line.
// groundZero is the map's ground zero, when --at was given; --point-at
// needs it.
std::variant<FalloutRequest, std::string> readFalloutOptions(const FalloutOptionTexts& texts,
                                                             const std::optional<GroundZero>& groundZero,
                                                             const FalloutUnits& units = {},
                                                             const FalloutKeys& keys = {});

// Whether --at and --bearing may be given without --format geojson: they
// place the point of --point-at.
inline bool placesAPoint(const FalloutOptionTexts& texts) { return texts.pointAt.has_value(); }

}  // namespace kestravo
