// Fallout after it has come down: when it arrives at a place, how its dose
// rate decays, the dose received over a stay, the latest exit within a dose
// budget, the earliest entry for a stay of a given length, the time the rate
// falls below a given rate, and what the fission fraction, the terrain and a
// shelter take off.
// The laws are those of The Effects of Nuclear Weapons (1977), chapter 9,
// cited by paragraph and equation. Times are hours after the detonation and
// rates R/HR. Pure arithmetic: a law asked for outside its range answers
// with the reason instead of a figure.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "model/Effects.h"

namespace kestravo::fallout {

// The range of times over which the decay and the dose laws hold, within
// about 25 % (§9.146, §9.150): half an hour to 5000 hours (about 200 days).
inline constexpr double kEarliestHours = 0.5;
inline constexpr double kLatestHours = 5000.0;

// Why a law gives no figure.
enum class Refusal {
    None,
    TooEarly,         // a time before kEarliestHours
    TooLate,          // a time after kLatestHours
    EndNotAfter,      // a stay that does not end after it starts
    NotPositive,      // a dose budget of 0 or less
    RateNotPositive,  // a rate to fall below of 0 or less
    Unbounded,        // a figure from an open end that no bound limits on the side it leaves open
};

// The text of a refusal, for messages: "before 0.5 hours" and the like.
std::string_view refusalText(Refusal refusal);

// A law's answer: the figure, or the refusal.
struct Answer {
    double value = 0;
    Refusal refusal = Refusal::None;
    bool ok() const { return refusal == Refusal::None; }
};

// Whether a time lies within the laws' range: TooEarly, TooLate or None.
Refusal checkTime(double hours);

// The dose rate at t hours of fallout whose H+1 rate is r1 (§9.147,
// eq. 9.147.1): R = r1 * t^-1.2.
Answer rateAt(double r1, double hours);

// The dose received from ta to tb hours (§9.150, eq. 9.150.1):
// D = 5 * r1 * (ta^-0.2 - tb^-0.2). tb may be infinite: D = 5 * r1 * ta^-0.2,
// the law carried past its 5000 hours. A stay that ends where it starts
// receives nothing.
Answer stayDose(double r1, double ta, double tb);

// The latest exit, in hours after the detonation, for a stay from ta that
// may receive budgetR (§9.152): tb = (ta^-0.2 - D / (5 * r1))^-5. Infinite
// when the budget is never reached (the bracket is 0 or below, or r1 is 0).
struct Exit {
    double hours = 0;           // infinite: never reached
    bool extrapolated = false;  // later than kLatestHours: the law carried past its range
    Refusal refusal = Refusal::None;
    bool ok() const { return refusal == Refusal::None; }
    bool unlimited() const;
};
Exit latestExit(double r1, double ta, double budgetR);

// When fallout reaches a place distanceMiles from ground zero (§9.91): the
// cloud's edge travels with the effective wind, so (distance - cloud
// radius) / windspeed, and 0 within the cloud's radius. A windspeed of 0 is
// the default 15 mph.
double arrivalHours(double distanceMiles, double cloudRadiusMiles, double windMph);
// The same with the cloud radius of the effects (cloudRadiusFt, in miles).
double arrivalHours(double distanceMiles, const EffectsResult& effects, double windMph);
double cloudRadiusMiles(const EffectsResult& effects);

// A fraction that scales the H+1 rates: the fission fraction (§9.94) and the
// terrain factor (§9.95) must lie in (0, 1].
bool validFraction(double fraction);

// A shelter: the range of its fallout gamma-ray dose transmission factors
// (Table 9.120; vehicles from the text of §9.120). The protection factor
// is 1 / transmission.
struct Shelter {
    std::string_view name;
    double low = 1;
    double high = 1;
};
inline constexpr std::array<Shelter, 11> kShelters{{
    {"underground-3ft", 0.0002, 0.0002},
    {"frame-house", 0.3, 0.6},
    {"basement", 0.05, 0.1},
    {"apartment-upper", 0.01, 0.01},
    {"apartment-lower", 0.1, 0.1},
    {"blockhouse-9in", 0.007, 0.09},
    {"blockhouse-12in", 0.001, 0.03},
    {"blockhouse-24in", 0.0001, 0.002},
    {"shelter-2ft-earth", 0.005, 0.02},
    {"shelter-3ft-earth", 0.001, 0.005},
    {"vehicle", 0.5, 0.7},
}};
// The shelter of that name, if the table has one.
std::optional<Shelter> shelterNamed(std::string_view name);

// The rate at `miles` from ground zero between two places at miles0 and
// miles1 whose rates are rate0 and rate1, by interpolation on log-log
// scales, as the worked example after §9.98 reads a rate between two
// contours. The four figures must be above 0.
double logLogRate(double rate0, double miles0, double rate1, double miles1, double miles);

// The H+1 rate on the downwind axis at downwindMiles, by log-log
// interpolation between the downwind tips of the neighbouring contours (the
// worked example after §9.98); none before the 3000 R/HR tip or beyond the
// 1 R/HR one.
std::optional<double> axisRate(const std::array<FalloutContour, kContourCount>& contours,
                               double downwindMiles);

// ---------------------------------------------------------------------------
// Figures a person may act on, at a place
//
// A place's H+1 rate is known within a band between two contours. Above the
// innermost contour the band has no upper rate, and beyond the outermost it
// is only below that contour's rate: a figure made from such an open end is
// a bound, and says which way the truth lies. The laws hold from 0.5 h to
// 5000 h: a figure that reaches before that is said to be partial or is not
// given, and one that reaches past it is marked as the law carried past its
// range.

// Which side of a figure the truth lies on.
enum class Bound {
    Exact,    // the figure itself
    AtLeast,  // a rate or a dose: this or more ("over 9286 rad")
    AtMost,   // a rate or a dose: this or less
    Before,   // a time: this or earlier ("leave before 0.507 h")
    After,    // a time: this or later
};

// A rate or a dose, or a time, with the side its truth lies on.
struct Bounded {
    double value = 0;
    Bound bound = Bound::Exact;
};
// The same bound of a rate scaled by a factor above 0: the fission fraction,
// the terrain factor, a shelter's transmission.
Bounded scaledBy(Bounded rate, double factor);

// How much of what was asked for the laws cover.
enum class Cover {
    Whole,           // all of it
    FromHalfHour,    // it starts after the arrival but before 0.5 h: the figure counts from 0.5 h on
    BeforeHalfHour,  // it lies after the arrival and wholly before 0.5 h: no figure
    BeforeArrival,   // it lies wholly before the fallout arrives: nothing received
};

// The dose rate at a place at `hours` (eq. 9.147.1) for an H+1 rate r1.
struct RateReading {
    Bounded rate;                // R/HR; 0, and no figure, unless the cover is Whole
    Cover cover = Cover::Whole;  // Whole, BeforeHalfHour or BeforeArrival (not yet come)
    bool extrapolated = false;   // later than kLatestHours
};
RateReading rateAtPlace(Bounded r1, double arrivalH, double hours);

// The decay table at a place: the rate at 1, 2, 3, 6, 12, 24 and 48 hours,
// one week, two weeks and a month (30 days).
inline constexpr std::array<double, 10> kDecayTableHours{1, 2, 3, 6, 12, 24, 48, 168, 336, 720};
std::array<RateReading, kDecayTableHours.size()> decayTable(Bounded r1, double arrivalH);

// The dose of a stay from `start` to `end` (infinite: no end) at a place
// (eq. 9.150.1), counted from the latest of the start and the arrival. The
// laws hold once the fallout at a place is complete (§9.148); it is taken
// here as complete at its arrival, an approximation: it goes on coming down
// for a while after its edge has come. A
// stay that ends by the arrival receives 0; one that lies after the arrival
// and wholly before 0.5 h has no dose; one that starts after the arrival
// but before 0.5 h has its dose from 0.5 h on (FromHalfHour).
struct StayDose {
    Refusal refusal = Refusal::None;  // EndNotAfter
    Cover cover = Cover::Whole;
    double fromHours = 0;       // where the dose is counted from
    Bounded dose;               // rad; 0 and meaningless for BeforeHalfHour
    double withinRangeR = 0;    // the part of the dose received by kLatestHours
    bool extrapolated = false;  // the stay reaches past kLatestHours
    bool ok() const { return refusal == Refusal::None; }
    bool given() const { return ok() && cover != Cover::BeforeHalfHour; }
};
StayDose stayDoseAt(Bounded r1, double arrivalH, double start, double end);

// A time at a place as the laws give it: a latest exit, an earliest entry,
// the time the rate falls below a given rate.
struct When {
    Refusal refusal = Refusal::None;
    Bounded hours;              // after the burst; an infinite exit: the budget is never reached
    bool fromHalfHour = false;  // an exit counted from 0.5 h: the dose before it is left out
    bool atStart = false;       // already so when the laws first cover the place
    bool extrapolated = false;  // it lies past kLatestHours (so does an exit never reached, and
                                // an entry whose stay ends past it)
    bool ok() const { return refusal == Refusal::None; }
    bool unlimited() const;
};

// The latest exit for a stay from `start` at a place within budgetR rad
// (§9.152), counted from the latest of the start and the arrival, and from
// 0.5 h at the earliest: an exit counted from 0.5 h is a bound (Before),
// since the dose before it is not counted.
When exitAt(Bounded r1, double arrivalH, double start, double budgetR);

// The earliest entry, at or after the arrival and 0.5 h, for a stay of
// stayHours within budgetR rad (§9.152, solved for the start):
// 5 * r1 * (te^-0.2 - (te + stayHours)^-0.2) = budgetR. The dose falls as
// the entry is later, so the root is bracketed and found to within
// kEntryTolerance of itself, on the later side.
inline constexpr double kEntryTolerance = 1e-12;
When earliestEntry(Bounded r1, double arrivalH, double stayHours, double budgetR);

// The time at which the rate at a place falls below `rate` R/HR
// (eq. 9.147.1 solved for the time): t = (r1 / rate)^(1 / 1.2), at the
// arrival or 0.5 h at the earliest.
When rateFallsBelow(Bounded r1, double arrivalH, double rate);

}  // namespace kestravo::fallout
