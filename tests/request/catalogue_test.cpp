#include "request/Catalogue.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "request/ScenarioFields.h"

namespace kestravo::catalogue {
namespace {

// A key is its stem and its quantity's unit in the units asked for.
TEST(Catalogue, KeysCarryTheirUnit) {
    const Units us{}, metric{Units::System::Metric, Units::Dose::Gray};
    const struct {
        Figure figure;
        const char *us, *metric;
    } cases[] = {
        {Figure::YieldKt, "yield_kt", "yield_kt"},
        {Figure::Windspeed, "windspeed_mph", "windspeed_kmh"},
        {Figure::ContourDownwind, "downwind_miles", "downwind_km"},
        {Figure::CloudTop, "cloud_top_ft", "cloud_top_m"},
        {Figure::ContourDoseRate, "dose_rate_r_per_hr", "dose_rate_gy_per_h"},
        {Figure::TipStayDose, "tip_stay_dose_rad", "tip_stay_dose_gy"},
        {Figure::DoseLimit, "dose_limit_rad", "dose_limit_gy"},
        {Figure::TipArrival, "tip_arrival_h", "tip_arrival_h"},
        {Figure::Bearing, "bearing_deg", "bearing_deg"},
        {Figure::FissionFraction, "fission_fraction", "fission_fraction"},
        {Figure::TipStayLimitExtrapolated, "tip_stay_limit_extrapolated", "tip_stay_limit_extrapolated"},
        {Figure::PointLat, "lat", "lat"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(key(c.figure, us), c.us);
        EXPECT_EQ(key(c.figure, metric), c.metric);
    }
    EXPECT_EQ(inputKey(Figure::PointDownwind), "point_downwind_miles");
    EXPECT_EQ(inputKey(Figure::PointDownwind, metric), "point_downwind_km");
    EXPECT_EQ(inputKey(Figure::StayEnd), "stay_end_h");
}

// Within one place no two figures share a key, and no key holds anything
// but lower-case letters, digits and underscores (no dot, no blank).
TEST(Catalogue, KeysArePlainAndUniqueInTheirPlace) {
    std::set<std::pair<Place, std::string>> seen;
    for (const Row& r : rows()) {
        EXPECT_EQ(&row(r.figure), &r);
        const std::string k(key(r.figure));
        EXPECT_TRUE(seen.insert({r.place, k}).second) << k;
        for (const char c : k) EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_') << k;
        EXPECT_FALSE(r.meaning.empty()) << k;
        if (r.quantity == Quantity::Flag || r.quantity == Quantity::Word) {
            EXPECT_TRUE(r.null.empty()) << k;
        }
    }
}

// The scenario files' keys are the catalogue's input rows, each once.
TEST(Catalogue, ScenarioFieldsAreTheInputRows) {
    std::set<std::string> fields, inputs;
    for (const ScenarioField& f : scenarioFields()) {
        EXPECT_TRUE(row(f.figure).input) << f.key();
        EXPECT_TRUE(fields.insert(std::string(f.key())).second) << f.key();
    }
    for (const Row& r : rows())
        if (r.input) inputs.insert(std::string(inputKey(r.figure)));
    EXPECT_EQ(fields, inputs);
}

// The keys written out when the program is compiled, each a view into one
// block of text per unit system: every figure's key in every unit system,
// its input key and its JSON member's start, each whole and no more.
TEST(Catalogue, EveryKeyInEveryUnitSystemIsItsStemAndUnit) {
    for (const Units units : kEveryUnits)
        for (const Row& r : rows()) {
            const std::string suffix(unitSuffix(r.quantity, units));
            const std::string k = std::string(r.stem) + (suffix.empty() ? "" : "_" + suffix);
            EXPECT_EQ(key(r.figure, units), k);
            EXPECT_EQ(inputKey(r.figure, units), r.place == Place::Point ? "point_" + k : k);
            EXPECT_EQ(jsonMember(r.figure, units, false), "\"" + k + "\":");
            EXPECT_EQ(jsonMember(r.figure, units, true), "\"" + k + "\": ");
        }
    EXPECT_EQ(key(Figure::ContourDownwind, {Units::System::Metric, Units::Dose::Gray}), "downwind_km");
    EXPECT_EQ(inputKey(Figure::PointDownwind), "point_downwind_miles");
    EXPECT_EQ(key(Figure::ContourDoseRate, {Units::System::Us, Units::Dose::Gray}), "dose_rate_gy_per_h");
}

}  // namespace
}  // namespace kestravo::catalogue
