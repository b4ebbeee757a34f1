/*
 * Turns a fallout request and its answer into ordered lists of figures, then writes those lists as
 * JSON, as CSV or as flat key and value fields. falloutFigures fills the lists for the top, the
 * shelter, the contours' tips and the point; the options set in the request decide which figures
 * stand in them. The order in which members are pushed is the order they are written in, and a
 * figure without a value keeps its place as null or an empty cell. The writers only convert units
 * and format, taking keys and precision from the catalogue. The lists hold a view of the request's
 * shelter name, so the request must outlive them.
 */
#include "formats/FalloutReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "formats/Json.h"
#include "plume/Layout.h"

namespace kestravo {

namespace {

using fallout_figures::Member;
using fallout_figures::Number;
using fallout_figures::Pair;

using catalogue::Figure;

// A figure's value as a member; its precision is its figure's.
Member numberMember(Figure figure, Number value, bool extrapolated = false) {
    // The flag travels with the member only; the writers below print the value and not the flag.
    // Where the output shows a flag, it is a bool member of its own.
    return {figure, value, extrapolated};
}

// The marker of a bound, as the data writes it.
std::string_view boundWord(fallout::Bound bound) {
    // The words are literals, so the views returned stay valid in members kept for later.
    switch (bound) {
    case fallout::Bound::AtLeast:
        return "at_least";
    case fallout::Bound::AtMost:
        return "at_most";
    case fallout::Bound::Before:
        return "before";
    case fallout::Bound::After:
        return "after";
    // Exact leaves the switch for the return below it, which also gives the function a result on
    // every path.
    case fallout::Bound::Exact:
        break;
    }
    return "exact";
}
// Stands for a figure that has no bound at all, which differs from "exact", where a bound exists
// and says the value is the truth itself.
constexpr std::string_view kUnbounded = "unbounded";

// The figures of one kind (a rate at the time, a stay's dose, a latest
// exit, an earliest entry, a fall below a rate) of one rate: its value,
// the side its truth lies on, and whether it lies past 5000 h.
struct Kind {
    // Empty when there is no number to give; it is then written as null in JSON and as an empty
    // cell in CSV.
    Number value;
    std::string_view bound = "exact";
    bool extrapolated = false;
};
using Get = Kind (*)(const answer::RateFigures&);

Kind kindOf(const answer::Given& g) {
    // An absent bound becomes "unbounded" rather than the default "exact".
    return {g.value, g.bound ? boundWord(*g.bound) : kUnbounded, g.extrapolated};
}
// This getter and the four after it dereference an optional figure without a test. Call one only
// when the request holds its option: timeHours, stay, doseLimitR, stayForHours or rateBelowRPerHr,
// in the getters' order.
Kind rateKind(const answer::RateFigures& f) { return kindOf(answer::given(*f.atTime)); }
Kind doseKind(const answer::RateFigures& f) { return kindOf(answer::given(*f.stay)); }
// A time at infinity is null: for an exit the budget never reached, marked
// past the laws' range as the law gives it; for another, never, which
// lies past it.
Kind timeKind(const fallout::When& w, bool limitless) {
    Kind k = kindOf(answer::given(w));
    // Tests that there is a value before looking at it, so a time already absent passes through
    // with its flag unchanged.
    if (k.value && std::isinf(*k.value)) {
        k.value.reset();
        // Runs only for an infinite time. With limitless false the flag becomes true whatever it
        // was; with limitless true it stays as given. An entry at infinity thus ends as null and
        // extrapolated, an exit at infinity as null with its own flag.
        k.extrapolated = k.extrapolated || !limitless;
    }
    return k;
}
// Exits alone are limitless: staying without end is a real answer, while an entry or a fall below
// a rate at infinity never happens.
Kind exitKind(const answer::RateFigures& f) { return timeKind(*f.exit, true); }
Kind entryKind(const answer::RateFigures& f) { return timeKind(*f.entry, false); }
Kind belowKind(const answer::RateFigures& f) { return timeKind(*f.rateBelow, false); }

// The catalogue's figures of one kind.
struct KindFigures {
    // Picks this kind's figure out of any set of rate figures, so the same code serves outdoors,
    // the shelter's best and worst, and both ends of the band.
    Get get;
    // The tables below fill these fields by position, and all but the getter share one type: two
    // entries swapped would still compile and would put a value under the wrong key.
    Figure value, extrapolated;  // at the tip; at the point, the estimate's
    // A table that repeats its best figure as shelteredExtrapolated has no flag for the sheltered
    // pair; pushTipKind tells this by comparing the two.
    Figure best, worst, shelteredExtrapolated;
    // At the point only: the estimate's bound, the band's ends, the
    // sheltered range's ends.
    Figure pointValue, pointBound, pointExtrapolated, bandLow, bandHigh, pointBest, pointWorst,
        shelteredBandLow, shelteredBandHigh;
};

// Appends one kind's members for a tip: value, bound if asked for, flag, then the sheltered pair
// and its flag. When sheltered is true, the tip's best and worst figures must both be set.
void pushTipKind(std::vector<Member>& m, const TipAnswer& tip, const KindFigures& k, bool sheltered,
                 std::optional<Figure> bound) {
    const Kind out = k.get(tip.figures.outdoors);
    m.push_back(numberMember(k.value, out.value, out.extrapolated));
    // Without a bound figure the member is left out altogether, not written as null, so its key
    // does not appear.
    if (bound) m.push_back({*bound, out.bound});
    m.push_back({k.extrapolated, out.extrapolated});
    if (!sheltered) return;
    const Kind best = k.get(*tip.figures.best), worst = k.get(*tip.figures.worst);
    m.push_back(numberMember(k.best, best.value, best.extrapolated));
    m.push_back(numberMember(k.worst, worst.value, worst.extrapolated));
    // One flag covers both sheltered values: it is true as soon as either of them lies past the
    // laws' range.
    if (k.shelteredExtrapolated != k.best)
        m.push_back({k.shelteredExtrapolated, best.extrapolated || worst.extrapolated});
}

// The kinds, in the order of the reports.
const KindFigures kRate{rateKind,
                        Figure::TipRateAtTime,
                        Figure::TipRateAtTime,
                        Figure::TipRateAtTimeShelteredBest,
                        Figure::TipRateAtTimeShelteredWorst,
                        Figure::TipRateAtTimeShelteredBest,
                        Figure::PointRateAtTime,
                        Figure::PointRateAtTimeBound,
                        Figure::PointRateAtTimeExtrapolated,
                        Figure::PointRateAtTimeBandLow,
                        Figure::PointRateAtTimeBandHigh,
                        Figure::PointRateAtTimeShelteredBest,
                        Figure::PointRateAtTimeShelteredWorst,
                        Figure::PointRateAtTimeShelteredBandLow,
                        Figure::PointRateAtTimeShelteredBandHigh};
// The sheltered doses at a tip have no flag figure, so the best dose's figure is repeated in that
// place.
const KindFigures kDose{doseKind,
                        Figure::TipStayDose,
                        Figure::TipStayDoseExtrapolated,
                        Figure::TipStayDoseShelteredBest,
                        Figure::TipStayDoseShelteredWorst,
                        Figure::TipStayDoseShelteredBest,
                        Figure::PointStayDose,
                        Figure::PointStayDoseBound,
                        Figure::PointStayDoseExtrapolated,
                        Figure::PointStayDoseBandLow,
                        Figure::PointStayDoseBandHigh,
                        Figure::PointStayDoseShelteredBest,
                        Figure::PointStayDoseShelteredWorst,
                        Figure::PointStayDoseShelteredBandLow,
                        Figure::PointStayDoseShelteredBandHigh};
// Unlike the rate and the dose, this kind and the two after it name a separate flag for the
// sheltered pair at a tip.
const KindFigures kExit{exitKind,
                        Figure::TipStayLimit,
                        Figure::TipStayLimitExtrapolated,
                        Figure::TipStayLimitShelteredBest,
                        Figure::TipStayLimitShelteredWorst,
                        Figure::TipStayLimitShelteredExtrapolated,
                        Figure::PointStayLimit,
                        Figure::PointStayLimitBound,
                        Figure::PointStayLimitExtrapolated,
                        Figure::PointStayLimitBandLow,
                        Figure::PointStayLimitBandHigh,
                        Figure::PointStayLimitShelteredBest,
                        Figure::PointStayLimitShelteredWorst,
                        Figure::PointStayLimitShelteredBandLow,
                        Figure::PointStayLimitShelteredBandHigh};
const KindFigures kEntry{entryKind,
                         Figure::TipEntry,
                         Figure::TipEntryExtrapolated,
                         Figure::TipEntryShelteredBest,
                         Figure::TipEntryShelteredWorst,
                         Figure::TipEntryShelteredExtrapolated,
                         Figure::PointEntry,
                         Figure::PointEntryBound,
                         Figure::PointEntryExtrapolated,
                         Figure::PointEntryBandLow,
                         Figure::PointEntryBandHigh,
                         Figure::PointEntryShelteredBest,
                         Figure::PointEntryShelteredWorst,
                         Figure::PointEntryShelteredBandLow,
                         Figure::PointEntryShelteredBandHigh};
const KindFigures kBelow{belowKind,
                         Figure::TipRateBelow,
                         Figure::TipRateBelowExtrapolated,
                         Figure::TipRateBelowShelteredBest,
                         Figure::TipRateBelowShelteredWorst,
                         Figure::TipRateBelowShelteredExtrapolated,
                         Figure::PointRateBelow,
                         Figure::PointRateBelowBound,
                         Figure::PointRateBelowExtrapolated,
                         Figure::PointRateBelowBandLow,
                         Figure::PointRateBelowBandHigh,
                         Figure::PointRateBelowShelteredBest,
                         Figure::PointRateBelowShelteredWorst,
                         Figure::PointRateBelowShelteredBandLow,
                         Figure::PointRateBelowShelteredBandHigh};

// Appends to m without clearing it. Each block is entered only if the request has the option, and
// it then relies on the answer holding the matching figures, which it dereferences unchecked.
void tipMembers(const FalloutRequest& request, const TipAnswer& tip, std::vector<Member>& m) {
    const bool sheltered = request.shelter.has_value();
    m.push_back(numberMember(Figure::TipArrival, tip.arrivalH));
    if (request.timeHours) {
        // A rate at a time has no flag of its own: --time is within the laws' range.
        const Kind out = rateKind(tip.figures.outdoors);
        m.push_back(numberMember(Figure::TipRateAtTime, out.value));
        if (sheltered) {
            m.push_back(numberMember(Figure::TipRateAtTimeShelteredBest, rateKind(*tip.figures.best).value));
            m.push_back(
                numberMember(Figure::TipRateAtTimeShelteredWorst, rateKind(*tip.figures.worst).value));
        }
    }
    if (request.stay) {
        // The start written next is where the dose really begins, which can differ from the start
        // asked for; that one stands among the top figures.
        const fallout::StayDose& d = *tip.figures.outdoors.stay;
        m.push_back(numberMember(Figure::TipStayStart, d.fromHours));
        const Kind out = doseKind(tip.figures.outdoors);
        m.push_back(numberMember(Figure::TipStayDose, out.value, out.extrapolated));
        // True when the dose is counted only from H+0.5 because the stay covers earlier time.
        m.push_back({Figure::TipStayDosePartial, d.cover == fallout::Cover::FromHalfHour});
        m.push_back({Figure::TipStayDoseExtrapolated, out.extrapolated});
        m.push_back(numberMember(Figure::TipStayDoseWithinRange, answer::withinRange(d)));
        if (sheltered) {
            m.push_back(numberMember(Figure::TipStayDoseShelteredBest, doseKind(*tip.figures.best).value));
            m.push_back(numberMember(Figure::TipStayDoseShelteredWorst, doseKind(*tip.figures.worst).value));
        }
    }
    // Only the exit passes a bound figure; the entry and the fall below a rate are written without
    // one.
    if (request.doseLimitR) pushTipKind(m, tip, kExit, sheltered, Figure::TipStayLimitBound);
    if (request.stayForHours) pushTipKind(m, tip, kEntry, sheltered, std::nullopt);
    if (request.rateBelowRPerHr) pushTipKind(m, tip, kBelow, sheltered, std::nullopt);
}

// Appends one kind for the point: the estimate with its bound and flag, the band's ends, then the
// sheltered values. A single flag speaks for all of them, though it is written before most of them
// are known.
void pushPointKind(std::vector<Member>& m, const PointAnswer& a, const KindFigures& k, bool sheltered) {
    const Kind est = k.get(a.estimate.outdoors), low = k.get(a.bandLow.outdoors),
               high = k.get(a.bandHigh.outdoors);
    // Starts from the three outdoor figures; the four sheltered ones are added below when there is
    // a shelter.
    bool extrapolated = est.extrapolated || low.extrapolated || high.extrapolated;
    m.push_back(numberMember(k.pointValue, est.value, est.extrapolated));
    m.push_back({k.pointBound, est.bound});
    // Remembers the flag's place as an index, because the later pushes may move the vector's
    // storage and would leave a reference or pointer dangling.
    const std::size_t flag = m.size();
    m.push_back({k.pointExtrapolated, false});
    m.push_back(numberMember(k.bandLow, low.value, low.extrapolated));
    m.push_back(numberMember(k.bandHigh, high.value, high.extrapolated));
    if (sheltered) {
        const Kind best = k.get(*a.estimate.best), worst = k.get(*a.estimate.worst);
        // The sheltered range joins the band's low end with the shelter's best figure and its high
        // end with the worst, so it spans the uncertainty of both the fallout and the shelter.
        const Kind bandLow = k.get(*a.bandLow.best), bandHigh = k.get(*a.bandHigh.worst);
        m.push_back(numberMember(k.pointBest, best.value, best.extrapolated));
        m.push_back(numberMember(k.pointWorst, worst.value, worst.extrapolated));
        m.push_back(numberMember(k.shelteredBandLow, bandLow.value, bandLow.extrapolated));
        m.push_back(numberMember(k.shelteredBandHigh, bandHigh.value, bandHigh.extrapolated));
        extrapolated = extrapolated || best.extrapolated || worst.extrapolated || bandLow.extrapolated ||
                       bandHigh.extrapolated;
    }
    // Fills in the place held above. If only the sheltered high end lies past the range, the flag
    // is still true, although the estimate beside it is within.
    m[flag].value = extrapolated;
}

void pointMembers(const FalloutRequest& request, const PointAnswer& a, std::vector<Member>& m) {
    const plume::PlumePoint& p = a.place;
    const bool sheltered = request.shelter.has_value();
    m.push_back(numberMember(Figure::PointDownwind, p.downwindMiles));
    m.push_back(numberMember(Figure::PointCrosswind, p.crosswindMiles));
    m.push_back(numberMember(Figure::PointDistance, a.distanceMiles));
    // The geographic position is written only if the point has one; a point known only by its
    // downwind and crosswind miles gets neither key.
    if (a.at) {
        m.push_back(numberMember(Figure::PointLat, a.at->lat));
        m.push_back(numberMember(Figure::PointLon, a.at->lon));
    }
    // The H+1 rate outdoors. The estimate and the band's high end each come with their bound; the
    // low end is written as a plain number.
    m.push_back(numberMember(Figure::PointEstimate, a.estimate.outdoors.r1.value));
    m.push_back({Figure::PointEstimateBound, boundWord(a.estimate.outdoors.r1.bound)});
    m.push_back(numberMember(Figure::PointBandLow, a.bandLow.outdoors.r1.value));
    m.push_back(numberMember(Figure::PointBandHigh, a.bandHigh.outdoors.r1.value));
    m.push_back({Figure::PointBandHighBound, boundWord(a.bandHigh.outdoors.r1.bound)});
    m.push_back(numberMember(Figure::PointArrival, a.arrivalH));
    // Stands ahead of the rate at a time, away from the other stay members, and so fixes its
    // column in the CSV.
    if (request.stay) m.push_back(numberMember(Figure::PointStayStart, a.estimate.outdoors.stay->fromHours));
    if (request.timeHours) pushPointKind(m, a, kRate, sheltered);
    if (request.stay) {
        pushPointKind(m, a, kDose, sheltered);
        const fallout::StayDose& d = *a.estimate.outdoors.stay;
        m.push_back({Figure::PointStayDosePartial, d.cover == fallout::Cover::FromHalfHour});
        m.push_back(numberMember(Figure::PointStayDoseWithinRange, answer::withinRange(d)));
    }
    if (request.doseLimitR) pushPointKind(m, a, kExit, sheltered);
    if (request.stayForHours) pushPointKind(m, a, kEntry, sheltered);
    if (request.rateBelowRPerHr) pushPointKind(m, a, kBelow, sheltered);
    // Runs parallel to the answer's decay readings: entry k names reading k. The loop goes by the
    // readings' count, so the two must change together or it would read past the names.
    static constexpr Figure kDecay[] = {Figure::PointDecay1H,  Figure::PointDecay2H,   Figure::PointDecay3H,
                                        Figure::PointDecay6H,  Figure::PointDecay12H,  Figure::PointDecay24H,
                                        Figure::PointDecay48H, Figure::PointDecay168H, Figure::PointDecay336H,
                                        Figure::PointDecay720H};
    for (std::size_t k = 0; k < a.decay.size(); ++k) {
        const fallout::RateReading& r = a.decay[k];
        // A reading that is not covered in full becomes null, but its member is still pushed, so
        // the number of CSV columns does not depend on when the fallout arrives.
        m.push_back(
            numberMember(kDecay[k], r.cover == fallout::Cover::Whole ? Number(r.rate.value) : Number()));
    }
}

// ---------------------------------------------------------------------------
// Writing

// A figure's value in the units asked for, converted once from the value
// computed, written as the shortest text of its precision.
void appendNumber(std::string& out, const Number& n, Figure figure, catalogue::Units units) {
    if (!n) {
        out += "null";
        return;
    }
    const catalogue::Row& r = catalogue::row(figure);
    // A value given, converted, to the digits that read back to it.
    if (r.input && catalogue::factor(r.quantity, units) != 1) {
        out += catalogue::givenText(*n, r.quantity, units);
        return;
    }
    // Converts before any rounding: a computed distance of 30 miles at 1.609344 km each gives
    // 48.28032, and only that result is narrowed.
    const double value = *n * catalogue::factor(r.quantity, units);
    if (r.precision == catalogue::Precision::Double) {
        json::appendNumber(out, value);
    } else {
        // The cast selects the shortest text that identifies the float. Written as a double, a
        // float 0.1 would come out as 0.10000000149011612.
        json::appendNumber(out, float(value));
    }
}

// Tries the kinds a member can hold in turn: number, pair, mark, and last a word, which is quoted
// and escaped as a JSON string.
void appendJsonValue(std::string& out, const Member& m, JsonMarks marks) {
    if (const auto* n = std::get_if<Number>(&m.value)) return appendNumber(out, *n, m.figure, marks.units);
    if (const auto* p = std::get_if<Pair>(&m.value)) {
        out += '[';
        appendNumber(out, (*p)[0], m.figure, marks.units);
        out += marks.comma;
        appendNumber(out, (*p)[1], m.figure, marks.units);
        out += ']';
        return;
    }
    if (const auto* mark = std::get_if<bool>(&m.value)) {
        out += *mark ? "true" : "false";
        return;
    }
    json::appendString(out, std::get<std::string_view>(m.value));
}

// The separator stands between members only, so the caller adds any before the first or after the
// last. The marks' comma is used just inside a pair.
void appendJsonMembers(std::string& out, const std::vector<Member>& members, std::string_view separator,
                       JsonMarks marks) {
    bool first = true;
    for (const Member& m : members) {
        if (!first) out += separator;
        first = false;
        // The key comes complete with quotes and colon, which is why nothing is added between it
        // and the value.
        out += jsonKey(m.figure, marks);
        appendJsonValue(out, m, marks);
    }
}

// A CSV cell: a number, or empty for none; a word as it is.
void appendCsvCell(std::string& out, const Number& n, Figure figure, catalogue::Units units) {
    // An infinite number also leaves the cell empty. The comma has already been written by the
    // caller, so the column itself remains.
    if (n && std::isfinite(*n)) appendNumber(out, n, figure, units);
}

// Each member's columns: a pair as two, `_low` and `_high`, before the
// suffix. Their names to `names` when given, their cells to `cells`.
void csvColumns(const std::vector<Member>& members, std::string_view prefix, std::string_view suffix,
                catalogue::Units units, std::string* names, std::string* cells) {
    // Each name starts with a comma, as each cell does, because both continue a line that has
    // already been begun.
    const auto name = [&](const Member& m, std::string_view half) {
        if (names) {
            *names += ',';
            *names += prefix;
            *names += catalogue::key(m.figure, units);
            *names += half;
            *names += suffix;
        }
    };
    // Names and cells come from the same walk over the members, which keeps the header and the
    // rows in step; either string may be null to skip that half.
    for (const Member& m : members) {
        if (const auto* n = std::get_if<Number>(&m.value)) {
            name(m, "");
            // The comma is appended first and the same string is then handed on for the cell, so
            // even a missing number takes up its column.
            if (cells) appendCsvCell(*cells += ',', *n, m.figure, units);
        } else if (const auto* p = std::get_if<Pair>(&m.value)) {
            name(m, "_low");
            name(m, "_high");
            // A pair must write two cells to match its two names; a range of 0.1 to 0.2 becomes
            // ",0.1,0.2".
            if (cells) appendCsvCell(*cells += ',', (*p)[0], m.figure, units);
            if (cells) appendCsvCell(*cells += ',', (*p)[1], m.figure, units);
        } else if (const auto* mark = std::get_if<bool>(&m.value)) {
            name(m, "");
            if (cells) *cells += *mark ? ",true" : ",false";
        } else {
            name(m, "");
            if (cells) (*cells += ',') += std::get<std::string_view>(m.value);
        }
    }
}

// Fixes the column order for the header and the rows alike: top, shelter, one group for each
// contour, then the point.
void csvAll(const FalloutFigures& f, catalogue::Units units, std::string* names, std::string* cells) {
    // Built once, on the first call. A contour rate of 100 would give the suffix "_100", which
    // keeps apart the columns that the contours share by key.
    static const std::array<std::string, kContourCount> kTipSuffixes = [] {
        std::array<std::string, kContourCount> suffixes;
        for (int i = 0; i < kContourCount; ++i)
            suffixes[std::size_t(i)] = "_" + std::to_string(kContourRates[i]);
        return suffixes;
    }();
    csvColumns(f.top, "", "", units, names, cells);
    csvColumns(f.shelter, "shelter_", "", units, names, cells);
    for (std::size_t i = 0; i < kTipSuffixes.size(); ++i)
        csvColumns(f.tips[i], "", kTipSuffixes[i], units, names, cells);
    csvColumns(f.point, "point_", "", units, names, cells);
}

}  // namespace

std::string_view jsonKey(Figure figure, JsonMarks marks) {
    // Whether the key is spaced is read off the colon mark: anything other than a bare ":" asks
    // for the spaced form.
    return catalogue::jsonMember(figure, marks.units, marks.colon != ":");
}

// Refills f in place, so one object can serve many answers and keep its vectors' storage. Every
// list is cleared before it is filled, which leaves nothing of the previous answer.
void falloutFigures(const FalloutRequest& request, const FalloutAnswer& answer, FalloutFigures& f,
                    const GroundZero* groundZero) {
    f.top.clear();
    f.shelter.clear();
    f.point.clear();
    // These two are pushed whatever the request holds, so the top list is never empty;
    // appendJsonTopMembers counts on that for its leading separator.
    f.top.push_back(numberMember(Figure::FissionFraction, request.fissionFraction));
    f.top.push_back(numberMember(Figure::TerrainFactor, request.terrainFactor));
    if (request.timeHours) f.top.push_back(numberMember(Figure::Time, request.timeHours));
    if (request.stay) {
        f.top.push_back(numberMember(Figure::StayStart, request.stay->startHours));
        f.top.push_back(numberMember(Figure::StayEnd, request.stay->endHours));  // infinite: null
    }
    if (request.doseLimitR) f.top.push_back(numberMember(Figure::DoseLimit, request.doseLimitR));
    if (request.stayForHours) f.top.push_back(numberMember(Figure::StayFor, request.stayForHours));
    if (request.rateBelowRPerHr) f.top.push_back(numberMember(Figure::RateBelow, request.rateBelowRPerHr));
    // Ground zero is written only when the point itself was given by geographic position; for a
    // point in plume miles it is left out even if the caller passes one.
    if (groundZero != nullptr && request.point && request.point->at) {
        f.top.push_back(numberMember(Figure::Latitude, groundZero->latitudeDeg));
        f.top.push_back(numberMember(Figure::Longitude, groundZero->longitudeDeg));
        f.top.push_back(numberMember(Figure::Bearing, groundZero->bearingDeg));
    }
    if (request.shelter) {
        // A view into the request, not a copy: changing or destroying the request's name leaves
        // this member dangling.
        f.shelter.push_back({Figure::ShelterName, std::string_view(request.shelterName)});
        f.shelter.push_back({Figure::ShelterTransmission, Pair{request.shelter->low, request.shelter->high}});
    }
    // Tips are matched by index, so f and the answer must list the contours in the same order.
    for (std::size_t i = 0; i < f.tips.size(); ++i) {
        f.tips[i].clear();
        tipMembers(request, answer.tips[i], f.tips[i]);
    }
    // With no point in the answer the list stays empty, and both the JSON object and the CSV
    // columns drop out.
    if (answer.point) pointMembers(request, *answer.point, f.point);
}

// The result is bound to the request's lifetime just as in the filling form, so do not pass a
// temporary request and keep the figures.
FalloutFigures falloutFigures(const FalloutRequest& request, const FalloutAnswer& answer,
                              const GroundZero* groundZero) {
    FalloutFigures f;
    falloutFigures(request, answer, f, groundZero);
    return f;
}

// Starts with a comma, so it continues an object that already has a member. The contour indexes
// the tips unchecked and must lie within them.
void appendJsonTipMembers(std::string& out, const FalloutFigures& figures, int contour, JsonMarks marks) {
    out += marks.comma;
    appendJsonMembers(out, figures.tips[std::size_t(contour)], marks.comma, marks);
}

void appendJsonTopMembers(std::string& out, const FalloutFigures& figures, std::string_view separator,
                          JsonMarks marks) {
    const auto object = [&](std::string_view name, const std::vector<Member>& members) {
        // An empty list writes nothing, not even the separator, so no empty object or doubled
        // comma appears.
        if (members.empty()) return;
        out += separator;
        out += '"';
        out += name;
        out += '"';
        out += marks.colon;
        out += '{';
        // Members inside the object use the marks' comma while those at the top use the caller's
        // separator, so the top ones can stand on lines of their own and an object stays on one.
        appendJsonMembers(out, members, marks.comma, marks);
        out += '}';
    };
    out += separator;
    appendJsonMembers(out, figures.top, separator, marks);
    object("shelter", figures.shelter);
    object("point", figures.point);
}

// Values are written as JSON text, so a word keeps its quotes. A pair becomes two fields, with ",
// low" and ", high" added to its meaning to match the key's ending.
std::vector<FlatField> flatFields(const std::vector<Member>& members, catalogue::Units units,
                                  std::string_view prefix) {
    std::vector<FlatField> fields;
    for (const Member& m : members) {
        const std::string key = std::string(prefix) + std::string(catalogue::key(m.figure, units));
        const catalogue::Row& row = catalogue::row(m.figure);
        if (const auto* p = std::get_if<Pair>(&m.value)) {
            for (std::size_t i = 0; i < 2; ++i) {
                // The reference is good only until the next emplace_back, so the value is filled
                // in at once.
                FlatField& f =
                    fields.emplace_back(FlatField{key + (i == 0 ? "_low" : "_high"),
                                                  {},
                                                  std::string(row.meaning) + (i == 0 ? ", low" : ", high"),
                                                  std::string(row.null)});
                appendNumber(f.value, (*p)[i], m.figure, units);
            }
        } else {
            FlatField& f =
                fields.emplace_back(FlatField{key, {}, std::string(row.meaning), std::string(row.null)});
            // Pairs were dealt with above, so of these marks only the units affect the value.
            appendJsonValue(f.value, m, {", ", ": ", units});
        }
    }
    return fields;
}

std::optional<PointMark> pointMark(const FalloutRequest& request, const FalloutFigures& figures,
                                   catalogue::Units units) {
    // Tests the request, but the members come from the figures, which should have been made from
    // this same request.
    if (!request.point) return std::nullopt;
    std::string members = "{";
    appendJsonMembers(members, figures.point, ", ", {", ", ": ", units});
    // What the figures were computed for first. The point has a stay start
    // of its own (where its dose begins, no earlier than H+0.5), so the one
    // asked for is written "request_stay_start_h" rather than twice by one name.
    const std::vector<FlatField> own = flatFields(figures.point, units);
    // Ground zero is the map's own feature.
    std::vector<Member> asked;
    // Copies the members rather than trimming the list, as the figures are the caller's and const.
    std::copy_if(figures.top.begin(), figures.top.end(), std::back_inserter(asked), [](const Member& m) {
        return m.figure != Figure::Latitude && m.figure != Figure::Longitude && m.figure != Figure::Bearing;
    });
    std::vector<FlatField> fields = flatFields(asked, units);
    for (FlatField& f : fields) {
        // Compares finished keys, not figures, since two different figures can share a key once
        // the point's prefix is left off.
        const bool clash =
            std::any_of(own.begin(), own.end(), [&](const FlatField& o) { return o.key == f.key; });
        if (clash) f.key = "request_" + f.key;
    }
    // The shelter's fields carry a prefix and are not checked for a clash. The order is what was
    // asked, the shelter, then the point's own figures.
    for (const std::vector<FlatField>& more : {flatFields(figures.shelter, units, "shelter_"), own})
        fields.insert(fields.end(), more.begin(), more.end());
    return PointMark{request.point->plume, request.point->at, members + "}", std::move(fields)};
}

// The names fit the rows of other figures only if those were made with the same options, since an
// option left out removes its columns.
std::string csvNames(const FalloutFigures& figures, catalogue::Units units) {
    std::string names;
    csvAll(figures, units, &names, nullptr);
    return names;
}

// Appends to a row the caller has begun: the text starts with a comma and ends without a line
// break.
void appendCsvCells(std::string& out, const FalloutFigures& figures, catalogue::Units units) {
    csvAll(figures, units, nullptr, &out);
}

}  // namespace kestravo
