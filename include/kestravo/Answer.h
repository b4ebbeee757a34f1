// The answer: every figure of one question as a value. The effects of the
// laws (Laws.h); at each contour's downwind tip, the place on it that
// fallout reaches last, and at the question's point, the fallout over time
// and in the shelter. A figure that can be missing is an optional: what
// its absence means is said at each, and never that a place is safe.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "kestravo/Export.h"
#include "kestravo/Laws.h"
#include "kestravo/Question.h"

namespace kestravo::api {

using Number = std::optional<double>;
using Pair = std::array<Number, 2>;  // the low and the high end of a band

// A latest exit from a place within the dose limit. No hours: the limit is
// not reached while the laws run (up to 5000 h): an open end, not a safe stay.
struct Exit {
    Number hours;
    bool extrapolated = false;  // later than 5000 h: the decay law carried past its range
};

// A place's figures over time, for a band of H+1 dose rates [low, high] (at
// a contour's tip the band is its one rate twice).
struct PlaceFigures {
    Pair rateAtTimeRPerHr;  // at the question's time; none: the fallout has not yet arrived
    Pair stayDoseRad;       // over the stay; none: the stay lies past the laws' range
    std::array<Exit, 2> stayLimit;
    Number stayStartH;  // the stay's start there: its start, or the arrival if later
};

struct Tip {
    double arrivalH = 0;     // when the fallout arrives at the tip
    PlaceFigures bare;       // in the open
    PlaceFigures sheltered;  // inside the shelter, for its two transmission factors
};

struct Shelter {
    std::string name;  // "basement", or "PF 40" for a protection factor
    double transmissionLow = 1, transmissionHigh = 1;
};

struct Point {
    double downwindMiles = 0, crosswindMiles = 0;  // in the plume's frame, crosswind to the right
    Number latitudeDeg, longitudeDeg;              // when given on the map
    double distanceMiles = 0;                      // from ground zero
    // The H+1 rates of the band the point lies in: the innermost contour
    // holding it and the next one in; no high inside the innermost, no low
    // outside the outermost.
    Number bandLowRPerHr, bandHighRPerHr;
    Number axisEstimateRPerHr;  // on the downwind axis only, by the contours' interpolation
    double arrivalH = 0;
    PlaceFigures bare, sheltered;
};

struct Answer {
    Question question;  // as asked
    Effects effects;
    double fissionFraction = 1, terrainFactor = 1;
    // The ground each contour covers on the plane, square miles (the
    // outline's own area, kept to the contours' single precision).
    std::array<double, kContourCount> contourAreaSquareMiles{};
    std::array<Tip, kContourCount> tips;  // 3000 R/HR first
    std::optional<Shelter> shelter;
    std::optional<Point> point;
    bool fusionWarning = false;  // above 200 kt: the fallout is severely overestimated
};

// Every figure of the question; throws Error for a value the command line
// refuses, with its line ("yield_kt '0': not above 0; ...").
KESTRAVO_API Answer assess(const Question& question);

}  // namespace kestravo::api
