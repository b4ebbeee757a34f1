#include "model/Fallout.h"

#include <algorithm>
#include <cmath>

#include "model/Scenario.h"

namespace kestravo::fallout {

namespace {

constexpr double kDecayExponent = 1.2;  // eq. 9.147.1
constexpr double kDoseExponent = 0.2;   // eq. 9.150.1: the integral of t^-1.2 is -5 t^-0.2
constexpr double kDoseFactor = 5.0;

// t^-0.2; 0 at an infinite time.
double doseTerm(double hours) { return std::isinf(hours) ? 0.0 : std::pow(hours, -kDoseExponent); }

}  // namespace

std::string_view refusalText(Refusal refusal) {
    switch (refusal) {
    case Refusal::TooEarly:
        return "before 0.5 hours, where the decay law does not hold";
    case Refusal::TooLate:
        return "after 5000 hours, where the decay law does not hold";
    case Refusal::EndNotAfter:
        return "the stay does not end after it starts";
    case Refusal::NotPositive:
        return "the dose budget is not above 0";
    case Refusal::None:
        break;
    }
    return "";
}

Refusal checkTime(double hours) {
    if (!(hours >= kEarliestHours)) return Refusal::TooEarly;
    if (hours > kLatestHours) return Refusal::TooLate;
    return Refusal::None;
}

Answer rateAt(double r1, double hours) {
    if (const Refusal r = checkTime(hours); r != Refusal::None) return {0, r};
    return {r1 * std::pow(hours, -kDecayExponent)};
}

Answer stayDose(double r1, double ta, double tb) {
    if (const Refusal r = checkTime(ta); r != Refusal::None) return {0, r};
    if (!std::isinf(tb)) {
        if (const Refusal r = checkTime(tb); r != Refusal::None) return {0, r};
    }
    if (tb < ta) return {0, Refusal::EndNotAfter};
    if (tb == ta) return {0};
    return {kDoseFactor * r1 * (doseTerm(ta) - doseTerm(tb))};
}

bool Exit::unlimited() const { return std::isinf(hours); }

Exit latestExit(double r1, double ta, double budgetR) {
    Exit exit;
    if (!(budgetR > 0)) {
        exit.refusal = Refusal::NotPositive;
        return exit;
    }
    if (const Refusal r = checkTime(ta); r != Refusal::None) {
        exit.refusal = r;
        return exit;
    }
    const double bracket = r1 > 0 ? doseTerm(ta) - budgetR / (kDoseFactor * r1) : -1.0;
    if (bracket <= 0) {
        exit.hours = INFINITY;
        return exit;
    }
    exit.hours = std::pow(bracket, -1.0 / kDoseExponent);
    exit.extrapolated = exit.hours > kLatestHours;
    return exit;
}

double arrivalHours(double distanceMiles, double cloudRadiusMiles, double windMph) {
    const double wind = windWithDefault(float(windMph));
    return std::max(0.0, (distanceMiles - cloudRadiusMiles) / wind);
}

double cloudRadiusMiles(const EffectsResult& effects) { return double(effects.cloudRadiusFt) / 5280.0; }

double arrivalHours(double distanceMiles, const EffectsResult& effects, double windMph) {
    return arrivalHours(distanceMiles, cloudRadiusMiles(effects), windMph);
}

double stayStart(double askedHours, double arrivalH) {
    return std::max({askedHours, arrivalH, kEarliestHours});
}

PlaceStay stayAt(double r1, double arrivalH, double askedStart, double askedEnd) {
    PlaceStay stay;
    stay.startHours = stayStart(askedStart, arrivalH);
    if (askedEnd <= askedStart) {
        stay.dose = {0, Refusal::EndNotAfter};
    } else if (stay.startHours >= askedEnd) {
        stay.dose = {0};  // the fallout comes after the stay
    } else {
        stay.dose = stayDose(r1, stay.startHours, askedEnd);
    }
    return stay;
}

bool validFraction(double fraction) { return fraction > 0 && fraction <= 1; }

std::optional<Shelter> shelterNamed(std::string_view name) {
    for (const Shelter& s : kShelters)
        if (s.name == name) return s;
    return std::nullopt;
}

std::optional<double> axisRate(const std::array<FalloutContour, kContourCount>& contours,
                               double downwindMiles) {
    for (int i = 0; i + 1 < kContourCount; ++i) {
        const double d0 = contours[std::size_t(i)].downwindMiles;
        const double d1 = contours[std::size_t(i) + 1].downwindMiles;
        if (!(downwindMiles >= d0 && downwindMiles <= d1) || !(d1 > d0) || !(d0 > 0)) continue;
        const double r0 = kContourRates[i];
        const double r1 = kContourRates[i + 1];
        const double slope = std::log(r1 / r0) / std::log(d1 / d0);
        return r0 * std::exp(slope * std::log(downwindMiles / d0));
    }
    return std::nullopt;
}

}  // namespace kestravo::fallout
