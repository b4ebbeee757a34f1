// The question the command line asks of the laws: one scenario, where its
// map lies, and the fallout over time, place and shelter it asks about.
// Plain values, read and checked before anything is computed.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "plume/FalloutPlace.h"
#include "plume/Sphere.h"
#include "model/Fallout.h"
#include "model/Scenario.h"

namespace kestravo {

// The fallout options: times, a stay, a dose budget, the length of a stay
// to enter for, a rate to fall below, the fission fraction, the terrain, a
// shelter and a point.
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
    std::optional<double> stayForHours;     // the length of a stay to find the earliest entry for
    std::optional<double> rateBelowRPerHr;  // a rate to find the time the rate falls below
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

// A value a scenario file gives that is no input of the laws (an id, a
// name, a label, or a column given to --pass): carried unchanged to the
// front of its record's output.
struct CarriedValue {
    std::string name;
    std::string text;    // a text's characters, or the JSON number or word as written
    bool isText = true;  // false: a JSON number, true, false or null, written as it came
};

struct Question {
    Scenario scenario;
    GroundZero groundZero;  // where a map puts the plume, and around which a map's point lies
    FalloutRequest fallout;
    std::vector<CarriedValue> carried;  // in the order the input gives them
};

}  // namespace kestravo
