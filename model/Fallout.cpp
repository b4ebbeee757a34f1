#include "model/Fallout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <boost/math/tools/toms748_solve.hpp>

#include "model/Scenario.h"

namespace kestravo::fallout {

namespace {

constexpr double kDecayExponent = 1.2;  // eq. 9.147.1
constexpr double kDoseExponent = 0.2;   // eq. 9.150.1: the integral of t^-1.2 is -5 t^-0.2
constexpr double kDoseFactor = 5.0;

// t^-0.2; 0 at an infinite time.
double doseTerm(double hours) { return std::isinf(hours) ? 0.0 : std::pow(hours, -kDoseExponent); }

// ta^-0.2 - tb^-0.2 for ta <= tb, without the cancellation of the plain
// difference when the stay is short against its start.
double doseBracket(double ta, double tb) {
    if (std::isinf(tb)) return doseTerm(ta);
    return doseTerm(ta) * -std::expm1(-kDoseExponent * std::log1p((tb - ta) / ta));
}

// The bound a figure takes from its rate's: one that rises with the rate
// (a dose, a later rate) keeps it; a time that comes later at a higher rate
// (an entry, the fall below a rate) is after at an open upper end; one that
// comes earlier (an exit) is before.
Bound rising(Bound rate) { return rate; }
Bound later(Bound rate) {
    return rate == Bound::AtLeast ? Bound::After : rate == Bound::AtMost ? Bound::Before : Bound::Exact;
}
Bound earlier(Bound rate) {
    return rate == Bound::AtLeast ? Bound::Before : rate == Bound::AtMost ? Bound::After : Bound::Exact;
}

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
    case Refusal::RateNotPositive:
        return "the rate is not above 0";
    case Refusal::Unbounded:
        return "no bound: the band is open on the side that would bound it";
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

bool validFraction(double fraction) { return fraction > 0 && fraction <= 1; }

std::optional<Shelter> shelterNamed(std::string_view name) {
    for (const Shelter& s : kShelters)
        if (s.name == name) return s;
    return std::nullopt;
}

double logLogRate(double rate0, double miles0, double rate1, double miles1, double miles) {
    const double slope = std::log(rate1 / rate0) / std::log(miles1 / miles0);
    return rate0 * std::exp(slope * std::log(miles / miles0));
}

std::optional<double> axisRate(const std::array<FalloutContour, kContourCount>& contours,
                               double downwindMiles) {
    for (int i = 0; i + 1 < kContourCount; ++i) {
        const double d0 = contours[std::size_t(i)].downwindMiles;
        const double d1 = contours[std::size_t(i) + 1].downwindMiles;
        if (!(downwindMiles >= d0 && downwindMiles <= d1) || !(d1 > d0) || !(d0 > 0)) continue;
        return logLogRate(kContourRates[i], d0, kContourRates[i + 1], d1, downwindMiles);
    }
    return std::nullopt;
}

// ---------------------------------------------------------------------------
// Figures at a place

Bounded scaledBy(Bounded rate, double factor) { return {rate.value * factor, rate.bound}; }

RateReading rateAtPlace(Bounded r1, double arrivalH, double hours) {
    RateReading reading;
    if (hours < arrivalH) {
        reading.cover = Cover::BeforeArrival;
    } else if (!(hours >= kEarliestHours)) {
        reading.cover = Cover::BeforeHalfHour;
    } else {
        reading.rate = {r1.value * std::pow(hours, -kDecayExponent), rising(r1.bound)};
        reading.extrapolated = hours > kLatestHours;
    }
    return reading;
}

std::array<RateReading, kDecayTableHours.size()> decayTable(Bounded r1, double arrivalH) {
    std::array<RateReading, kDecayTableHours.size()> table;
    for (std::size_t k = 0; k < table.size(); ++k) table[k] = rateAtPlace(r1, arrivalH, kDecayTableHours[k]);
    return table;
}

StayDose stayDoseAt(Bounded r1, double arrivalH, double start, double end) {
    StayDose stay;
    stay.fromHours = std::max(start, arrivalH);
    if (!(end > start)) {
        stay.refusal = Refusal::EndNotAfter;
        return stay;
    }
    stay.dose.bound = rising(r1.bound);
    if (end <= arrivalH) {
        stay.cover = Cover::BeforeArrival;  // the fallout comes after the stay: 0
        return stay;
    }
    if (end <= kEarliestHours) {
        stay.cover = Cover::BeforeHalfHour;
        return stay;
    }
    if (stay.fromHours < kEarliestHours) {
        stay.cover = Cover::FromHalfHour;
        stay.fromHours = kEarliestHours;
    }
    const double from = stay.fromHours;
    stay.dose.value = kDoseFactor * r1.value * doseBracket(from, end);
    stay.extrapolated = end > kLatestHours;
    stay.withinRangeR = !stay.extrapolated    ? stay.dose.value
                        : from < kLatestHours ? kDoseFactor * r1.value * doseBracket(from, kLatestHours)
                                              : 0.0;
    return stay;
}

bool When::unlimited() const { return std::isinf(hours.value); }

namespace {

// The bound of a time with two reasons to be one; none when they pull
// opposite ways.
std::optional<Bound> joined(Bound a, Bound b) {
    if (a == Bound::Exact) return b;
    if (b == Bound::Exact || a == b) return a;
    return std::nullopt;
}

// The first time the laws cover at a place.
double firstCovered(double arrivalH) { return std::max(arrivalH, kEarliestHours); }

When refused(Refusal refusal) {
    When when;
    when.refusal = refusal;
    return when;
}

// A time that comes later at a higher rate: t, or the first time the laws
// cover when t is not later.
When laterTime(Bound rate, double first, double t) {
    When when;
    when.hours = {std::max(t, first), later(rate)};
    when.atStart = t <= first;
    when.extrapolated = when.hours.value > kLatestHours;
    return when;
}

}  // namespace

When exitAt(Bounded r1, double arrivalH, double start, double budgetR) {
    if (!(budgetR > 0)) return refused(Refusal::NotPositive);
    When exit;
    if (r1.value == 0 && r1.bound == Bound::Exact) {
        exit.hours.value = INFINITY;  // nothing there, before 0.5 h nor after
        return exit;
    }
    double from = std::max(start, arrivalH);
    if (from < kEarliestHours) {
        from = kEarliestHours;
        exit.fromHalfHour = true;
    }
    const std::optional<Bound> bound =
        joined(earlier(r1.bound), exit.fromHalfHour ? Bound::Before : Bound::Exact);
    if (!bound) return refused(Refusal::Unbounded);
    exit.hours.bound = *bound;
    if (const double bracket = r1.value > 0 ? doseTerm(from) - budgetR / (kDoseFactor * r1.value) : -1.0;
        bracket <= 0) {
        exit.hours.value = INFINITY;  // not even the dose to the end of time reaches the budget
        exit.extrapolated = true;
    } else {
        exit.hours.value = std::pow(bracket, -1.0 / kDoseExponent);
        exit.extrapolated = exit.hours.value > kLatestHours;
    }
    // "Before no limit" bounds nothing.
    if (exit.unlimited() && exit.hours.bound == Bound::Before) exit.refusal = Refusal::Unbounded;
    return exit;
}

When earliestEntry(Bounded r1, double arrivalH, double stayHours, double budgetR) {
    if (!(budgetR > 0)) return refused(Refusal::NotPositive);
    if (!(stayHours > 0)) return refused(Refusal::EndNotAfter);
    const double first = firstCovered(arrivalH);
    // The dose of a stay entered at te, less the budget: falls as te grows.
    const auto excess = [&](double te) {
        return kDoseFactor * r1.value * doseBracket(te, te + stayHours) - budgetR;
    };
    double entry = first;
    if (excess(first) > 0) {
        // A time late enough, by doubling; the dose goes to 0 as the entry
        // goes to the end of time, so one is found before the doubles run out.
        double low = first, high = 2 * first;
        while (excess(high) > 0 && std::isfinite(high)) {
            low = high;
            high *= 2;
        }
        entry = high;
        if (std::isfinite(high)) {
            std::uintmax_t iterations = 200;
            const auto root = boost::math::tools::toms748_solve(
                excess, low, high, [](double a, double b) { return b - a <= kEntryTolerance * a; },
                iterations);
            entry = root.second;  // the later end, within the budget
        }
    }
    When when = laterTime(r1.bound, first, entry);
    when.extrapolated = entry + stayHours > kLatestHours;
    return when;
}

When rateFallsBelow(Bounded r1, double arrivalH, double rate) {
    if (!(rate > 0)) return refused(Refusal::RateNotPositive);
    const double t = r1.value > 0 ? std::pow(r1.value / rate, 1 / kDecayExponent) : 0.0;
    return laterTime(r1.bound, firstCovered(arrivalH), t);
}

}  // namespace kestravo::fallout
