// The typed answer against the command line's JSON: for each question of
// the table, the program is run with the same options, and every fallout
// figure of its JSON (the tips' and the point's) must be the typed
// answer's, value for value, with the same bound and the same marks; each
// case also checks what it is about on the typed answer itself.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "kestravo/kestravo.h"

namespace kestravo {
namespace {

using nlohmann::json;

// Writes a double so that it reads back as the same double: 17 significant digits are enough for
// that, and %g drops trailing zeros, so 20 becomes "20" while 0.7 becomes "0.69999999999999996".
// The options, the scenario record and the decay rows' JSON keys share this text.
std::string number(double value) {
    // Infinity is spelled out here because the C library may print it as "inf" or "infinity".
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// The command line's options for the question.
std::string optionsOf(const api::Question& q) {
    // Yield and wind are passed for each question; the rest appear only when their field is set,
    // so a field left out of the question is an option left out of the command.
    std::string out = " -f json -y " + number(q.yieldKt) + " -w " + number(q.windspeedMph);
    const auto option = [&](const char* name, const std::optional<double>& value) {
        // This tests whether the optional holds a value, not the value itself: a 0 is still passed
        // on, which the refusal cases need.
        if (value) out += std::string(" ") + name + " " + number(*value);
    };
    if (q.groundZero)
        out += " --at " + number(q.groundZero->latitudeDeg) + "," + number(q.groundZero->longitudeDeg) +
               " --bearing " + number(q.groundZero->bearingDeg);
    option("--time", q.timeH);
    // The start stands for the pair: a question with stayStartH must have stayEndH too, as
    // staying() sets them. An endless stay goes out as "1,inf".
    if (q.stayStartH) out += " --stay " + number(*q.stayStartH) + "," + number(*q.stayEndH);
    option("--dose-limit", q.doseLimitRad);
    option("--stay-for", q.stayForH);
    option("--rate-below", q.rateBelowRPerHr);
    option("--fission", q.fissionFraction);
    option("--terrain", q.terrainFactor);
    // The quotes keep the shell from splitting or expanding the name, so a shelter name here must
    // not hold a single quote itself.
    if (q.shelter) out += " --shelter '" + *q.shelter + "'";
    if (q.pointDownwindMiles)
        out += " --point " + number(*q.pointDownwindMiles) + "," + number(q.pointCrosswindMiles.value_or(0));
    // As with the stay, a latitude needs its longitude set.
    if (q.pointLat) out += " --point-at " + number(*q.pointLat) + "," + number(*q.pointLon);
    return out;
}

// What the program prints for the question (its JSON), or with its error
// stream in place of its output (its refusal), and its exit status.
std::string programOutput(const api::Question& q, const char* streams, int& status) {
    // The redirections in streams come last and are read by the shell that popen starts; they
    // decide which of the program's two streams reaches the pipe.
    const std::string command = std::string(KESTRAVO_PROGRAM) + optionsOf(q) + streams;
    FILE* pipe = popen(command.c_str(), "r");
    // Without a pipe, status keeps the caller's -1, which none of the callers' checks accept, so
    // the failure shows there.
    if (!pipe) return {};
    std::string text;
    char buffer[4096];
    // fread does not end the buffer with a zero, so the count is given to append. The loop ends on
    // the first read of 0 bytes.
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
    // pclose gives a wait status, not an exit code: 0 does mean a normal exit with 0, but other
    // codes must be taken out with WIFEXITED and WEXITSTATUS.
    status = pclose(pipe);
    return text;
}

// Runs the program on a question it must accept. The check is an EXPECT because an ASSERT cannot
// return from a function with a result; if the output is no JSON, json::parse throws and the test
// fails by that.
json programJson(const api::Question& q) {
    int status = -1;
    const std::string text = programOutput(q, " 2>/dev/null", status);
    EXPECT_EQ(status, 0) << optionsOf(q);
    return json::parse(text);
}

// The program's one line refusing the question, without "kestravo: ".
std::string programRefusal(const api::Question& q) {
    int status = -1;
    // The order of the redirections matters: the error stream is first pointed at the pipe, then
    // the output alone is sent away. The other way round, both would go to /dev/null.
    std::string text = programOutput(q, " 2>&1 >/dev/null", status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << optionsOf(q);
    // 10 is the length of "kestravo: ".
    if (text.starts_with("kestravo: ")) text.erase(0, 10);
    // Without a newline find gives npos, and substr then keeps the whole text.
    return text.substr(0, text.find('\n'));
}

// The program's one line refusing the question given as a scenario record
// with its keys (the fields of --stay-for, --dose-limit and --rate-below),
// without "kestravo: <stdin>:2: ".
std::string recordRefusal(const api::Question& q) {
    // Builds two lines, the keys and their values. For 20 kt, 15 mph, a stay of 4 h and a rate of
    // 1 they are "yield_kt,windspeed_mph,stay_for_h,rate_below_r_per_hr" and "20,15,4,1". Other
    // fields of the question are not carried over.
    std::string keys = "yield_kt,windspeed_mph", values = number(q.yieldKt) + "," + number(q.windspeedMph);
    const auto key = [&](const char* name, const std::optional<double>& value) {
        // An unset field skips its key and its value together, which keeps the two lines' columns
        // paired.
        if (!value) return;
        keys += std::string(",") + name;
        values += "," + number(*value);
    };
    key("stay_for_h", q.stayForH);
    key("dose_limit_rad", q.doseLimitRad);
    key("rate_below_r_per_hr", q.rateBelowRPerHr);
    // The doubled backslash leaves a \n for the shell's printf to turn into a newline. The
    // redirections belong to the program, not to printf, and the pipeline's status is that of its
    // last command, so it is the program's exit that is checked below.
    const std::string command =
        "printf '" + keys + "\\n" + values + "\\n' | " + KESTRAVO_PROGRAM + " -i - -f json 2>&1 >/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    // The empty line returned here is caught by the caller, which asserts that the refusal is not
    // empty.
    if (!pipe) return {};
    std::string text;
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
    const int status = pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << command;
    const std::string prefix = "kestravo: <stdin>:2: ";
    if (text.starts_with(prefix)) text.erase(0, prefix.size());
    return text.substr(0, text.find('\n'));
}

// The JSON's word for a bound. The switch has no default, so a compiler that warns of unhandled
// enumerators can point out a new one; Exact leaves the switch for the return below it.
std::string word(api::Bound bound) {
    switch (bound) {
    case api::Bound::AtLeast:
        return "at_least";
    case api::Bound::AtMost:
        return "at_most";
    case api::Bound::Before:
        return "before";
    case api::Bound::After:
        return "after";
    case api::Bound::Exact:
        break;
    }
    return "exact";
}

// What the JSON writes for a typed figure: null where it has none, and
// where a time is never (infinite).
json valueOf(const std::optional<api::Bounded>& figure) {
    // A missing figure and an infinite one look alike in the JSON's value. The bound beside it
    // tells them apart: boundOf gives "unbounded" for the missing one, and the figure's own word
    // for the infinite one.
    if (!figure || std::isinf(figure->value)) return nullptr;
    return figure->value;
}
std::string boundOf(const std::optional<api::Bounded>& figure) {
    return figure ? word(figure->bound) : "unbounded";
}

// The figures of one kind, and the JSON key stems the tips and the point
// give them under.
struct Kind {
    const char* tip;    // "tip_stay_limit"
    const char* point;  // "stay_limit"
    const char* unit;   // "_h"
    // Whether the question asked for this kind. It must be true before figure or extrapolated is
    // called, since both look inside the optional that it tests.
    bool (*asked)(const api::RateFigures&);
    // Empty when the kind was asked for but has no figure, which differs from not being asked at
    // all: the JSON then has the key with null instead of no key.
    std::optional<api::Bounded> (*figure)(const api::RateFigures&);
    bool (*extrapolated)(const api::RateFigures&);
};

// The stems and units are joined into the JSON's keys: "tip_stay_limit" with "_sheltered_best" and
// "_h" gives "tip_stay_limit_sheltered_best_h". The lambdas capture nothing, so that they convert
// to the plain function pointers of Kind.
const Kind kKinds[] = {
    {"tip_rate_at_time", "rate_at_time", "_r_per_hr", [](const auto& f) { return f.atTime.has_value(); },
     [](const auto& f) { return f.atTime->rPerHr; }, [](const auto& f) { return f.atTime->extrapolated; }},
    {"tip_stay_dose", "stay_dose", "_rad", [](const auto& f) { return f.stay.has_value(); },
     [](const auto& f) { return f.stay->rad; }, [](const auto& f) { return f.stay->extrapolated; }},
    {"tip_stay_limit", "stay_limit", "_h", [](const auto& f) { return f.stayLimit.has_value(); },
     [](const auto& f) { return f.stayLimit->hours; },
     [](const auto& f) { return f.stayLimit->extrapolated; }},
    {"tip_entry", "entry", "_h", [](const auto& f) { return f.entry.has_value(); },
     [](const auto& f) { return f.entry->hours; }, [](const auto& f) { return f.entry->extrapolated; }},
    {"tip_rate_below", "rate_below", "_h", [](const auto& f) { return f.rateBelow.has_value(); },
     [](const auto& f) { return f.rateBelow->hours; },
     [](const auto& f) { return f.rateBelow->extrapolated; }},
};

// A key the JSON object must hold, with the value expected.
void expectMember(const json& object, const std::string& key, const json& want, const std::string& where) {
    // Looking up a missing key in a const JSON object is undefined, so the key is asserted first.
    // The ASSERT leaves only this helper: the caller goes on to its next key.
    ASSERT_TRUE(object.contains(key)) << where << ": no " << key;
    // Equality without a tolerance: the program must print enough digits for each double to read
    // back unchanged. A whole number in the JSON still equals a double of the same value.
    EXPECT_EQ(object[key], want) << where << ": " << key;
}

// Checks one contour of the JSON against the typed tip. Each kind of figure must be there with its
// companions when asked for, and its main key must be absent when not.
void expectTip(const json& contour, const api::Tip& tip, const api::Answer& a, const std::string& where) {
    expectMember(contour, "tip_arrival_h", tip.arrivalH, where);
    const api::PlaceFigures& f = tip.figures;
    const bool sheltered = a.shelter.has_value();
    // The sheltered figures read below exist only with a shelter in the answer; a mismatch leaves
    // the function before they are dereferenced.
    ASSERT_EQ(f.shelteredBest.has_value(), sheltered);
    for (const Kind& k : kKinds) {
        const std::string stem = k.tip;
        if (!k.asked(f.outdoors)) {
            EXPECT_FALSE(contour.contains(stem + k.unit)) << where << ": " << stem;
            continue;
        }
        expectMember(contour, stem + k.unit, valueOf(k.figure(f.outdoors)), where);
        // A tip's rate is exact: only its exits carry a bound (those counted from 0.5 h).
        if (stem == "tip_stay_limit") {
            expectMember(contour, stem + "_bound", boundOf(k.figure(f.outdoors)), where);
        } else if (const auto figure = k.figure(f.outdoors)) {
            // A tip's figure may be missing, as the dose of a stay wholly before 0.5 h can be;
            // there is then no typed bound to check.
            EXPECT_EQ(figure->bound, api::Bound::Exact) << where;
        }
        if (stem != "tip_rate_at_time")
            expectMember(contour, stem + "_extrapolated", k.extrapolated(f.outdoors), where);
        if (!sheltered) continue;
        expectMember(contour, stem + "_sheltered_best" + k.unit, valueOf(k.figure(*f.shelteredBest)), where);
        expectMember(contour, stem + "_sheltered_worst" + k.unit, valueOf(k.figure(*f.shelteredWorst)),
                     where);
        // The two sheltered figures share one mark, set when either of them is extrapolated. For
        // the rate and the dose no such key is looked up.
        if (stem != "tip_rate_at_time" && stem != "tip_stay_dose")
            expectMember(contour, stem + "_sheltered_extrapolated",
                         k.extrapolated(*f.shelteredBest) || k.extrapolated(*f.shelteredWorst), where);
    }
    // These keys belong to the stay alone, so they stand outside the loop over the kinds.
    if (const auto& stay = f.outdoors.stay) {
        expectMember(contour, "tip_stay_start_h", stay->fromH, where);
        expectMember(contour, "tip_stay_dose_partial", stay->partial, where);
        // Both branches are made json, since a double and a nullptr have no common type for the
        // conditional.
        expectMember(contour, "tip_stay_dose_within_range_rad",
                     stay->withinRangeRad ? json(*stay->withinRangeRad) : json(nullptr), where);
    }
}

// Checks the JSON's point against the typed one. Unlike a tip, a point has an estimate with a band
// around it, so each kind has a low and a high figure too, and a bound.
void expectPoint(const json& point, const api::Point& p, const api::Answer& a) {
    const std::string where = "point";
    expectMember(point, "downwind_miles", p.downwindMiles, where);
    expectMember(point, "crosswind_miles", p.crosswindMiles, where);
    expectMember(point, "distance_miles", p.distanceMiles, where);
    // The coordinates are compared only when the typed point has them; the longitude is taken to
    // come with the latitude.
    if (p.latitudeDeg) {
        expectMember(point, "lat", *p.latitudeDeg, where);
        expectMember(point, "lon", *p.longitudeDeg, where);
    }
    expectMember(point, "arrival_h", p.arrivalH, where);
    const api::Bounded estimate = p.estimate.outdoors.rateAt1hRPerHr;
    expectMember(point, "estimate_r_per_hr", estimate.value, where);
    expectMember(point, "estimate_bound", word(estimate.bound), where);
    expectMember(point, "band_low_r_per_hr", p.bandLow.outdoors.rateAt1hRPerHr.value, where);
    expectMember(point, "band_high_r_per_hr", p.bandHigh.outdoors.rateAt1hRPerHr.value, where);
    expectMember(point, "band_high_bound", word(p.bandHigh.outdoors.rateAt1hRPerHr.bound), where);
    const bool sheltered = a.shelter.has_value();
    for (const Kind& k : kKinds) {
        const std::string stem = k.point;
        if (!k.asked(p.estimate.outdoors)) {
            EXPECT_FALSE(point.contains(stem + k.unit)) << stem;
            continue;
        }
        // Kept as an optional, since both the value and the choice of bound below depend on
        // whether there is a figure.
        const auto est = k.figure(p.estimate.outdoors);
        expectMember(point, stem + k.unit, valueOf(est), where);
        // A rate or a dose without a figure still has its rate's bound there;
        // a time without one has no bound.
        const bool time = k.unit == std::string("_h");
        // For a time without a figure boundOf gives "unbounded"; only a rate or a dose without one
        // falls back to the word of the rate at 1 h.
        expectMember(point, stem + "_bound",
                     est || time ? boundOf(est) : word(p.estimate.outdoors.rateAt1hRPerHr.bound), where);
        expectMember(point, stem + "_band_low" + k.unit, valueOf(k.figure(p.bandLow.outdoors)), where);
        expectMember(point, stem + "_band_high" + k.unit, valueOf(k.figure(p.bandHigh.outdoors)), where);
        // One mark for every figure of the kind at the point.
        bool extrapolated = k.extrapolated(p.estimate.outdoors) || k.extrapolated(p.bandLow.outdoors) ||
                            k.extrapolated(p.bandHigh.outdoors);
        if (sheltered) {
            expectMember(point, stem + "_sheltered_best" + k.unit,
                         valueOf(k.figure(*p.estimate.shelteredBest)), where);
            expectMember(point, stem + "_sheltered_worst" + k.unit,
                         valueOf(k.figure(*p.estimate.shelteredWorst)), where);
            // The sheltered band is the widest one: its low end pairs the low rate with the best
            // shelter, its high end the high rate with the worst.
            expectMember(point, stem + "_sheltered_band_low" + k.unit,
                         valueOf(k.figure(*p.bandLow.shelteredBest)), where);
            expectMember(point, stem + "_sheltered_band_high" + k.unit,
                         valueOf(k.figure(*p.bandHigh.shelteredWorst)), where);
            // Only the four sheltered figures compared above count towards the mark. The low rate
            // in the worst shelter and the high rate in the best are not among them, so they are
            // left out here too.
            extrapolated = extrapolated || k.extrapolated(*p.estimate.shelteredBest) ||
                           k.extrapolated(*p.estimate.shelteredWorst) ||
                           k.extrapolated(*p.bandLow.shelteredBest) ||
                           k.extrapolated(*p.bandHigh.shelteredWorst);
        }
        expectMember(point, stem + "_extrapolated", extrapolated, where);
    }
    // The start compared is the hour the dose is counted from, which may be later than the one
    // asked for: a stay from 0.2 h to 3 h is counted from 0.5 h.
    if (const auto& stay = p.estimate.outdoors.stay) {
        expectMember(point, "stay_start_h", stay->fromH, where);
        expectMember(point, "stay_dose_partial", stay->partial, where);
        expectMember(point, "stay_dose_within_range_rad",
                     stay->withinRangeRad ? json(*stay->withinRangeRad) : json(nullptr), where);
    }
    // The hour is part of the key, written by number(): a row at 24 h is looked up as
    // "rate_at_24h_r_per_hr". A row without a rate must be null there.
    for (const api::DecayRow& row : p.decay)
        expectMember(point, "rate_at_" + number(row.hours) + "h_r_per_hr", valueOf(row.estimate.rPerHr),
                     where);
}

// The typed answer and the JSON agree on every fallout figure.
void expectTheProgramsFigures(const api::Question& q, const api::Answer& a) {
    const json program = programJson(q);
    ASSERT_TRUE(program.is_object());
    const json& contours = program["fallout_contours"];
    // Asserted before the loop, which indexes the JSON's array up to kContourCount.
    ASSERT_EQ(contours.size(), std::size_t(api::kContourCount));
    // Contours and tips are paired by index, so the JSON must list them in the typed answer's
    // order; comparing each contour's rate shows a shift at once.
    for (int i = 0; i < api::kContourCount; ++i) {
        expectMember(contours[std::size_t(i)], "dose_rate_r_per_hr", a.effects.contours[i].rateRPerHr, "tip");
        expectTip(contours[std::size_t(i)], a.tips[i], a, "tip " + std::to_string(i));
    }
    // Holds both ways: a point in only one of the two answers fails as well.
    ASSERT_EQ(program.contains("point"), a.point.has_value());
    if (a.point) expectPoint(program["point"], *a.point, a);
}

// The band's ends and the estimate between them, at H+1 and at each figure
// that rises with the rate.
void expectWithinTheBand(const api::Point& p) {
    // The comparisons allow equality, since an end of the band may coincide with the estimate.
    const double low = p.bandLow.outdoors.rateAt1hRPerHr.value;
    const double estimate = p.estimate.outdoors.rateAt1hRPerHr.value;
    const double high = p.bandHigh.outdoors.rateAt1hRPerHr.value;
    EXPECT_LE(low, estimate);
    EXPECT_LE(estimate, high);
    for (const api::DecayRow& row : p.decay) {
        // A row without an estimate has nothing to order. One with an estimate must have both ends
        // of the band, which are dereferenced here.
        if (!row.estimate.rPerHr) continue;
        EXPECT_LE(row.bandLow.rPerHr->value, row.estimate.rPerHr->value);
        EXPECT_LE(row.estimate.rPerHr->value, row.bandHigh.rPerHr->value);
    }
}

// The smallest question: the other fields stay as api::Question sets them, and each case adds what
// it needs.
api::Question question(double kt, double mph) {
    api::Question q;
    q.yieldKt = kt;
    q.windspeedMph = mph;
    return q;
}
// Changes the question in place and returns the same object, so that calls nest:
// staying(atPoint(q, 1, 0), 0, 24) sets four fields of q. It needs a named question, as a
// temporary does not bind to the reference.
api::Question& atPoint(api::Question& q, double down, double cross) {
    q.pointDownwindMiles = down;
    q.pointCrosswindMiles = cross;
    return q;
}
api::Question& staying(api::Question& q, double start, double end) {
    q.stayStartH = start;
    q.stayEndH = end;
    return q;
}

// One row of the table: a question, and the checks on what makes it worth asking. The checks
// dereference figures freely, so they rely on their own question having asked for them.
struct Case {
    const char* name;
    std::function<api::Question()> question;
    std::function<void(const api::Answer&)> about;
};

// Built on the first call and kept until the program ends, so the reference stays valid.
const std::vector<Case>& cases() {
    static const std::vector<Case> table = {
        {"inside the innermost contour: above, over, leave before, after",
         [] {
             api::Question q = question(1000, 20);
             staying(atPoint(q, 1, 0), 0, 24);
             q.timeH = 2;
             q.doseLimitRad = 50;
             q.shelter = "basement";
             q.stayForH = 4;
             q.rateBelowRPerHr = 10;
             return q;
         },
         [](const api::Answer& a) {
             const api::Point& p = *a.point;
             // Contours are numbered from the innermost outwards, so 0 is the innermost.
             EXPECT_EQ(p.holdingContour, 0);
             EXPECT_EQ(p.estimate.outdoors.rateAt1hRPerHr.bound, api::Bound::AtLeast);
             EXPECT_EQ(p.bandHigh.outdoors.rateAt1hRPerHr.bound, api::Bound::AtLeast);
             EXPECT_EQ(p.estimate.outdoors.atTime->rPerHr->bound, api::Bound::AtLeast);  // arrived, at least
             EXPECT_EQ(p.estimate.outdoors.stay->rad->bound, api::Bound::AtLeast);
             EXPECT_TRUE(p.estimate.outdoors.stay->partial);
             // The rate is only a lower bound here, and a higher one would use up the budget
             // sooner: the exit is therefore before the figure. By the same reasoning the entry
             // and the fall below a rate come after theirs.
             EXPECT_EQ(p.estimate.outdoors.stayLimit->hours->bound, api::Bound::Before);
             EXPECT_EQ(p.estimate.shelteredWorst->stayLimit->hours->bound, api::Bound::Before);
             EXPECT_EQ(p.estimate.outdoors.entry->hours->bound, api::Bound::After);
             EXPECT_EQ(p.estimate.outdoors.rateBelow->hours->bound, api::Bound::After);
             // The band's low end is the contour's own rate: its exit is before only for the half hour.
             EXPECT_EQ(p.bandLow.outdoors.rateAt1hRPerHr.bound, api::Bound::Exact);
             EXPECT_EQ(p.bandLow.outdoors.stayLimit->hours->bound, api::Bound::Before);
         }},
        {"inside the innermost contour, a budget never reached: no bound at all",
         [] {
             api::Question q = question(1000, 15);
             staying(atPoint(q, 1, 0), 0, INFINITY);
             q.doseLimitRad = 1e5;
             return q;
         },
         [](const api::Answer& a) {
             // A budget not reached at the lowest possible rate may still be reached at the real
             // one, so there is no figure at all, rather than an infinite one.
             EXPECT_FALSE(a.point->estimate.outdoors.stayLimit->hours);
             EXPECT_EQ(a.point->estimate.outdoors.stay->rad->bound, api::Bound::AtLeast);
         }},
        {"on the axis: the estimate is the tips' log-log interpolation",
         [] {
             api::Question q = question(20, 15);
             staying(atPoint(q, 30, 0), 2, 10);
             q.timeH = 3;
             q.doseLimitRad = 20;
             q.shelter = "frame-house";
             return q;
         },
         [](const api::Answer& a) {
             const api::Point& p = *a.point;
             ASSERT_TRUE(p.holdingContour);
             // The contour just inside is in - 1, so the case needs a point outside the innermost
             // contour; 30 miles must keep it there if the yield or the wind is changed.
             const int in = *p.holdingContour;
             const api::Contour& outer = a.effects.contours[in];
             const api::Contour& inner = a.effects.contours[in - 1];
             // The slope of the straight line through both tips on log-log axes. It is negative,
             // as the rate falls with distance. At the outer tip's distance the power below is 1
             // and gives the outer rate; at the inner tip's it gives the inner rate.
             const double slope = std::log(inner.rateRPerHr / outer.rateRPerHr) /
                                  std::log(inner.downwindMiles / outer.downwindMiles);
             EXPECT_NEAR(p.estimate.outdoors.rateAt1hRPerHr.value,
                         outer.rateRPerHr * std::pow(30 / outer.downwindMiles, slope), 1e-9);
             EXPECT_EQ(p.estimate.outdoors.rateAt1hRPerHr.bound, api::Bound::Exact);
             EXPECT_FALSE(p.estimate.outdoors.stay->partial);
             expectWithinTheBand(p);
         }},
        {"off the axis, the factors applied",
         [] {
             api::Question q = question(20, 15);
             staying(atPoint(q, 30, 2), 1, 48);
             q.fissionFraction = 0.5;
             q.terrainFactor = 0.7;
             q.doseLimitRad = 10;
             q.shelter = "40";
             return q;
         },
         [](const api::Answer& a) {
             const api::Point& p = *a.point;
             // The band's low end is the holding contour's rate with both factors applied; the
             // contour itself is listed without them. Exact equality is fair: halving loses no
             // bits, so the order of the factors does not alter the result.
             EXPECT_EQ(p.bandLow.outdoors.rateAt1hRPerHr.value,
                       a.effects.contours[*p.holdingContour].rateRPerHr * 0.5 * 0.7);
             EXPECT_LT(p.bandLow.outdoors.rateAt1hRPerHr.value, p.estimate.outdoors.rateAt1hRPerHr.value);
             expectWithinTheBand(p);
         }},
        {"a place on the map (the town)",
         [] {
             api::Question q = question(1000, 15);
             q.groundZero = api::GroundZero{40, -76, 90};
             q.pointLat = 40.1;
             q.pointLon = -75.0;
             staying(q, 1, INFINITY);
             q.timeH = 3;
             q.doseLimitRad = 25;
             q.shelter = "basement";
             return q;
         },
         [](const api::Answer& a) {
             const api::Point& p = *a.point;
             // The point lies 0.1 degree north of ground zero while the bearing is 90, so it
             // cannot fall on the axis.
             EXPECT_NE(p.crosswindMiles, 0);
             EXPECT_TRUE(p.estimate.outdoors.stay->extrapolated);
             // The stay has no end, so part of its dose lies past the laws' range and the part
             // within must be the smaller.
             EXPECT_LT(*p.estimate.outdoors.stay->withinRangeRad, p.estimate.outdoors.stay->rad->value);
             expectWithinTheBand(p);
         }},
        {"beyond the outermost contour: at most, and a stay from before 0.5 h leaves the exit unbounded",
         [] {
             api::Question q = question(20, 45);
             staying(atPoint(q, 0, -8), 0, 10);
             q.doseLimitRad = 1;
             return q;
         },
         [](const api::Answer& a) {
             const api::Point& p = *a.point;
             EXPECT_FALSE(p.holdingContour);
             EXPECT_EQ(p.estimate.outdoors.rateAt1hRPerHr.bound, api::Bound::AtMost);
             EXPECT_EQ(p.estimate.outdoors.stay->rad->bound, api::Bound::AtMost);
             EXPECT_TRUE(p.estimate.outdoors.stay->partial);
             // Two uncertainties pull opposite ways: a rate of at most the figure would put the
             // exit later, while the uncounted time before 0.5 h would put it sooner. Neither
             // bound holds, so there is no figure.
             EXPECT_FALSE(p.estimate.outdoors.stayLimit->hours);
             // Outside every contour the band's low end is 0: nothing, ever.
             EXPECT_EQ(p.bandLow.outdoors.stayLimit->hours->value, INFINITY);
         }},
        {"a stay wholly before 0.5 h: no dose where the fallout has come, 0 where it has not",
         [] {
             api::Question q = question(20, 15);
             staying(atPoint(q, 1, 0), 0.1, 0.5);
             return q;
         },
         [](const api::Answer& a) {
             EXPECT_FALSE(a.point->estimate.outdoors.stay->rad);
             EXPECT_FALSE(a.tips[0].figures.outdoors.stay->rad);
             // The outermost contour's tip is the last one, and the fallout has not reached it by
             // 0.5 h: its dose is known to be 0, where the innermost tip's is unknown.
             const auto& far = a.tips[api::kContourCount - 1].figures.outdoors.stay->rad;
             ASSERT_TRUE(far);
             EXPECT_EQ(far->value, 0);
         }},
        {"a stay across 0.5 h: counted from it, partial",
         [] {
             api::Question q = question(20, 15);
             staying(atPoint(q, 5, 0), 0.2, 3);
             q.shelter = "basement";
             return q;
         },
         [](const api::Answer& a) {
             const api::StayDose& stay = *a.point->estimate.outdoors.stay;
             EXPECT_TRUE(stay.partial);
             EXPECT_EQ(stay.fromH, 0.5);
             EXPECT_GT(stay.rad->value, 0);
         }},
        {"a stay ending before the arrival: an exact 0",
         [] {
             api::Question q = question(20, 15);
             staying(atPoint(q, 100, 0), 0, 2);
             return q;
         },
         [](const api::Answer& a) {
             // The case means something only if the fallout arrives after the stay's end at 2 h,
             // so this is asserted first.
             ASSERT_GT(a.point->arrivalH, 2);
             const auto& rad = a.point->estimate.outdoors.stay->rad;
             ASSERT_TRUE(rad);
             EXPECT_EQ(rad->value, 0);
             EXPECT_EQ(rad->bound, api::Bound::Exact);
             // The stay starts before 0.5 h, yet it is not partial: nothing had arrived in the
             // time left uncounted.
             EXPECT_FALSE(a.point->estimate.outdoors.stay->partial);
         }},
        {"a stay past 5000 h: extrapolated, with the part within the range",
         [] {
             api::Question q = question(20, 15);
             staying(atPoint(q, 10, 0), 4000, INFINITY);
             q.doseLimitRad = 1;
             return q;
         },
         [](const api::Answer& a) {
             const api::StayDose& stay = *a.tips[0].figures.outdoors.stay;
             EXPECT_TRUE(stay.extrapolated);
             EXPECT_LT(*stay.withinRangeRad, stay.rad->value);
             // The hours from 4000 to 5000 are within the range, so that part is above 0, and the
             // endless rest makes the whole dose larger.
             EXPECT_GT(*stay.withinRangeRad, 0);
         }},
        {"a budget never reached: never, marked past the laws' range",
         [] {
             api::Question q = question(20, 15);
             staying(atPoint(q, 120, 0), 24, INFINITY);
             q.doseLimitRad = 1000;
             q.shelter = "basement";
             return q;
         },
         [](const api::Answer& a) {
             const api::Time& exit = *a.point->estimate.outdoors.stayLimit;
             ASSERT_TRUE(exit.hours);
             // Never is a figure with an infinite value, unlike the empty figure of a budget whose
             // exit cannot be bounded. Only the bound in the JSON shows the difference, as both
             // values are null there.
             EXPECT_EQ(exit.hours->value, INFINITY);
             EXPECT_TRUE(exit.extrapolated);
             EXPECT_EQ(a.tips[api::kContourCount - 1].figures.shelteredBest->stayLimit->hours->value,
                       INFINITY);
         }},
        {"the earliest entry for a stay and the fall below a rate, sheltered too",
         [] {
             api::Question q = question(100, 20);
             atPoint(q, 40, 1);
             q.doseLimitRad = 10;
             q.stayForH = 8;
             q.rateBelowRPerHr = 0.5;
             q.shelter = "blockhouse-12in";
             return q;
         },
         [](const api::Answer& a) {
             const api::RateFigures& out = a.point->estimate.outdoors;
             const double entry = out.entry->hours->value;
             // With the rate falling as r1 * t^-1.2, the dose from entry to entry + 8 is 5 * r1 *
             // (entry^-0.2 - (entry + 8)^-0.2), the 5 being 1 / 0.2. The checks put the answers
             // back into these laws instead of repeating how they were solved.
             const double r1 = out.rateAt1hRPerHr.value;
             // §9.152 solved for the start: the stay entered then receives the budget.
             EXPECT_NEAR(5 * r1 * (std::pow(entry, -0.2) - std::pow(entry + 8, -0.2)), 10, 1e-8);
             EXPECT_NEAR(r1 * std::pow(out.rateBelow->hours->value, -1.2), 0.5, 1e-12);
             // Sheltered, the entry comes sooner.
             EXPECT_LT(a.point->estimate.shelteredBest->entry->hours->value, entry);
             // Equality is allowed, for a shelter whose best and worst figures are the same.
             EXPECT_LE(a.point->estimate.shelteredBest->entry->hours->value,
                       a.point->estimate.shelteredWorst->entry->hours->value);
         }},
    };
    return table;
}

// Each case is checked against the program first, then on its own terms. An ASSERT that fails in a
// helper leaves that helper only, so the loop goes on, and the trace names the case in each
// failure.
TEST(PublicAnswerAgainstTheProgram, EveryFalloutFigureIsTheJsons) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const api::Question q = c.question();
        const api::Answer a = api::assess(q);
        expectTheProgramsFigures(q, a);
        c.about(a);
    }
}

// Refused as the record with the question's keys is: under its keys.
TEST(PublicAnswerAgainstTheProgram, TheQuestionsNewFieldsAreRefusedInTheProgramsWords) {
    // The limit is optional so that a stay length can be asked about without a dose budget, which
    // is itself one of the refusals.
    const auto refused = [](double stayFor, std::optional<double> limit, double rateBelow) {
        api::Question q = question(20, 15);
        q.stayForH = stayFor;
        q.doseLimitRad = limit;
        q.rateBelowRPerHr = rateBelow;
        return q;
    };
    // In turn: a stay length without a budget, a stay of 0 h, a negative rate, a rate of 0 and a
    // stay of minus infinity. Each question has one thing wrong, so one message is expected.
    for (const api::Question& q : {refused(4, std::nullopt, 1), refused(0, 10, 1), refused(4, 10, -1),
                                   refused(4, 10, 0), refused(-INFINITY, 10, 1)}) {
        SCOPED_TRACE(optionsOf(q));
        // The options must be refused too, but that wording is not compared: the typed error is
        // held to the record's line.
        ASSERT_FALSE(programRefusal(q).empty());
        const std::string line = recordRefusal(q);
        ASSERT_FALSE(line.empty());
        try {
            api::assess(q);
            // Reached only if assess returned. An exception of another type is not caught here and
            // fails the test by itself.
            ADD_FAILURE() << "not refused";
        } catch (const api::Error& error) {
            // line is a std::string, so this compares the texts, not the pointers.
            EXPECT_EQ(error.what(), line);
        }
    }
    // For NaN only the typed refusal is checked; its words are not compared with the program's.
    EXPECT_THROW(api::assess(refused(4, 10, NAN)), api::Error);
}

}  // namespace
}  // namespace kestravo
