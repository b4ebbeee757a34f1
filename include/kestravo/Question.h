// The question: one scenario, where its map lies, and the fallout over time,
// place and shelter it asks about. Each field is the scenario files' key of
// the same name (yield_kt, windspeed_mph, lat, ...); a field left empty is
// not asked, as a key a record leaves out. Values are judged as the command
// line judges them: a refused one throws Error with the command line's line
// for a scenario record with those keys.
#pragma once

#include <optional>
#include <string>

namespace kestravo::api {

// Ground zero on the map, and the direction the fallout travels from it.
struct GroundZero {
    double latitudeDeg = 0;   // -90 to 90
    double longitudeDeg = 0;  // -180 to 180
    double bearingDeg = 90;   // clockwise from north, 0 to 360
};

struct Question {
    double yieldKt = 0;        // yield_kt: 0 < kt < 200000
    double windspeedMph = 15;  // windspeed_mph: 8 to 45, or 0 for the default 15
    // lat, lon and bearing_deg: where the map puts the plume, and around
    // which pointLat and pointLon lie.
    std::optional<GroundZero> groundZero;
    std::optional<double> timeH;                 // time_h: 0.5 to 5000 hours after the burst
    std::optional<double> stayStartH, stayEndH;  // stay_start_h, stay_end_h: given together; END may be inf
    std::optional<double> doseLimitRad;          // dose_limit_rad: above 0
    // stay_for_h and rate_below_r_per_hr (--stay-for and --rate-below): the
    // length of a stay to find the earliest entry for within doseLimitRad,
    // which it needs; a rate to find the time the rate falls below. Both
    // above 0.
    std::optional<double> stayForH;
    std::optional<double> rateBelowRPerHr;
    std::optional<double> fissionFraction;      // fission_fraction: 0 < F <= 1 (1 when not given)
    std::optional<double> terrainFactor;        // terrain_factor: 0 < T <= 1 (1 when not given)
    std::optional<std::string> shelter;         // shelter: a name ("basement") or a protection factor ("40")
    std::optional<double> pointDownwindMiles;   // point_downwind_miles
    std::optional<double> pointCrosswindMiles;  // point_crosswind_miles (0 when not given)
    std::optional<double> pointLat, pointLon;   // point_lat, point_lon: a point on the map around ground zero
};

}  // namespace kestravo::api
