// The answer: every figure of one question as a value. The effects of the
// laws (Laws.h); at each contour's downwind tip, the place on it that
// fallout reaches last, and at the question's point, the fallout over time
// and in the shelter.
//
// A place's H+1 dose rate is known within a band between two contours.
// Above the innermost contour the band has no upper rate, and beyond the
// outermost it is only below that contour's rate: every figure made from
// such an open end is a bound, and says which side its truth lies on
// (Bound). The laws hold from 0.5 h to 5000 h after the burst (The Effects
// of Nuclear Weapons, 1977, §9.146, §9.150): a dose counted from 0.5 h is
// marked partial, and a figure that reaches past 5000 h is marked
// extrapolated. A figure that can be missing is an std::optional, and its
// absence has the one meaning said at it, never that a place is safe.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "kestravo/Export.h"
#include "kestravo/Laws.h"
#include "kestravo/Question.h"

namespace kestravo::api {

using Number = std::optional<double>;

// Which side of a figure its truth lies on.
enum class Bound {
    Exact,    // the figure itself
    AtLeast,  // a rate or a dose: this or more ("above 3000 R/HR", "over 9286 rad")
    AtMost,   // a rate or a dose: this or less (beyond the outermost contour)
    Before,   // a time: this or earlier ("leave before 0.507 h")
    After,    // a time: this or later
};

// A figure and the side its truth lies on.
struct Bounded {
    double value = 0;
    Bound bound = Bound::Exact;
};

// The dose rate at a time after the burst (§9.147, eq. 9.147.1), R/HR.
struct RateAt {
    std::optional<Bounded> rPerHr;  // none: the fallout has not yet arrived at that time
    bool extrapolated = false;      // the time is past 5000 h, the decay law carried past its range
};

// The dose received over the question's stay (§9.150, eq. 9.150.1), rad.
// The laws take the fallout as complete at its arrival (§9.148), an
// approximation: it goes on coming down for a while after its edge has come.
struct StayDose {
    // None: the stay lies after the arrival and wholly before 0.5 h, where
    // the laws give no dose (it is not 0). A stay that ends by the arrival
    // receives an exact 0.
    std::optional<Bounded> rad;
    double fromH =
        0;  // where the dose is counted from: the latest of the stay's start, the arrival and 0.5 h
    // The stay starts after the arrival but before 0.5 h: the dose is counted
    // from 0.5 h, and more was received before it.
    bool partial = false;
    bool extrapolated = false;  // the stay reaches past 5000 h
    Number withinRangeRad;      // the part received by 5000 h, within the law's range; none with rad
};

// A time at a place, hours after the burst: a latest exit within the dose
// limit (§9.152), an earliest entry for a stay of the question's length
// (§9.152 solved for the start), the time the rate falls below the
// question's rate (eq. 9.147.1 solved for the time).
struct Time {
    // None only for a latest exit that no bound limits, so that no time can
    // be said: one before a budget never reached (the exit's rate is a
    // lower bound, above the innermost contour, or its dose is counted from
    // 0.5 h), or one that the band's open end beyond the outermost contour
    // puts later while the dose left out before 0.5 h puts it earlier.
    //
    // Infinite: never. For a latest exit, the budget is never reached while
    // the law is carried on past 5000 h: an open end, not a safe stay; for
    // an entry, no entry however late keeps the stay within the limit.
    std::optional<Bounded> hours;
    // Past 5000 h: the time itself, a stay entered then that ends past it,
    // or an exit never reached (at a rate above 0: where the rate is 0,
    // nothing is ever received).
    bool extrapolated = false;
};

// The figures of a place for one H+1 rate, those the question asks for.
struct RateFigures {
    Bounded rateAt1hRPerHr;         // the H+1 rate, the fission and terrain factors (and the shelter) applied
    std::optional<RateAt> atTime;   // at the question's timeH
    std::optional<StayDose> stay;   // over the stay of stayStartH and stayEndH
    std::optional<Time> stayLimit;  // the latest exit within doseLimitRad, the stay from its start (or 0 h)
    std::optional<Time> entry;      // the earliest entry for a stay of stayForH within doseLimitRad
    std::optional<Time> rateBelow;  // when the rate falls below rateBelowRPerHr
};

// A place's figures outdoors and, when the question gives a shelter, in the
// best (the lowest transmission) and the worst of its class.
struct PlaceFigures {
    RateFigures outdoors;
    std::optional<RateFigures> shelteredBest, shelteredWorst;
};

struct Tip {
    double arrivalH = 0;   // when the fallout arrives at the tip (§9.91)
    PlaceFigures figures;  // at the contour's rate, which is exact
};

struct Shelter {
    std::string name;  // "basement", or "PF 40" for a protection factor
    double transmissionLow = 1, transmissionHigh = 1;
};

// One row of the decay table at the point (eq. 9.147.1), outdoors.
struct DecayRow {
    double hours = 0;  // 1, 2, 3, 6, 12, 24 and 48 h, one week, two weeks, a month (30 days)
    RateAt estimate, bandLow, bandHigh;
};
inline constexpr int kDecayRowCount = 10;

struct Point {
    double downwindMiles = 0, crosswindMiles = 0;  // in the plume's frame, crosswind to the right
    Number latitudeDeg, longitudeDeg;              // when given on the map
    double distanceMiles = 0;                      // from ground zero
    double arrivalH = 0;                           // when the fallout arrives (§9.91)
    // The innermost contour holding the point (0 for 3000 R/HR, as in
    // Effects::contours); none outside every contour.
    std::optional<int> holdingContour;
    // The best estimate: within the band, the logarithm of the rate
    // interpolated between the outlines of the two contours that bracket
    // the point, by the logarithm of the distance along the line from
    // ground zero through it, an interpolation of the idealized pattern
    // (§9.101), not a law; on the downwind axis it is the log-log
    // interpolation between the contours' tips of the worked example after
    // §9.98. It lies within the band. Above the innermost contour it is at
    // least that contour's rate, beyond the outermost at most that one's.
    PlaceFigures estimate;
    // The band's two ends: the innermost contour holding the point (0
    // outside them all), and the next one in (above the innermost, at least
    // its rate).
    PlaceFigures bandLow, bandHigh;
    std::array<DecayRow, kDecayRowCount> decay;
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
