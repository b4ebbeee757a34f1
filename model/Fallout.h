// Fallout after it has come down: when it arrives at a place, how its dose
// rate decays, the dose received over a stay, the latest exit within a dose
// budget, and what the fission fraction, the terrain and a shelter take off.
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
    TooEarly,     // a time before kEarliestHours
    TooLate,      // a time after kLatestHours
    EndNotAfter,  // a stay that does not end after it starts
    NotPositive,  // a dose budget of 0 or less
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

// The laws hold only once the fallout is complete at the place (§9.148): a
// stay starts at the latest of the start asked for, the arrival and
// kEarliestHours.
double stayStart(double askedHours, double arrivalH);

// A stay at a place: the start actually used and the dose. When the fallout
// arrives after the stay would end, the dose is 0.
struct PlaceStay {
    double startHours = 0;
    Answer dose;
};
PlaceStay stayAt(double r1, double arrivalH, double askedStart, double askedEnd);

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

// The H+1 rate on the downwind axis at downwindMiles, by log-log
// interpolation between the downwind tips of the neighbouring contours (the
// worked example after §9.98); none before the 3000 R/HR tip or beyond the
// 1 R/HR one.
std::optional<double> axisRate(const std::array<FalloutContour, kContourCount>& contours,
                               double downwindMiles);

}  // namespace kestravo::fallout
