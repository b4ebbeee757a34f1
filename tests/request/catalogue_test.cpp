#include "request/Catalogue.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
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

// A value given in other units is read in extended precision and written
// back to the digits that read back to it, so that every double of the laws
// survives a round trip through the other units.
TEST(Catalogue, AValueGivenInOtherUnitsReadsBackToTheVeryDouble) {
    const auto reading = [](const std::string& text, Quantity q, Units units) {
        long double given = 0;
        std::from_chars(text.data(), text.data() + text.size(), given);
        return inLawUnits(given, q, units);
    };
    const Units metric{Units::System::Metric, Units::Dose::Gray};
    // the decimal given comes back as it was
    EXPECT_EQ(givenText(10, Quantity::Length, metric), "16.09344");
    EXPECT_EQ(givenText(reading("16.5762432", Quantity::Length, metric), Quantity::Length, metric),
              "16.5762432");
    EXPECT_EQ(givenText(50, Quantity::Dose, metric), "0.5");
    EXPECT_EQ(givenText(10.3, Quantity::Length, metric), "16.5762432");
    EXPECT_EQ(givenText(-1, Quantity::Length, metric), "-1.609344");
    EXPECT_EQ(givenText(2, Quantity::Rate, metric), "0.02");
    // plain decimals where the shortest digits would take an exponent
    EXPECT_EQ(givenText(reading("30", Quantity::Length, metric), Quantity::Length, metric), "30.0");
    EXPECT_EQ(givenText(reading("1200", Quantity::Length, metric), Quantity::Length, metric), "1200.0");
    EXPECT_EQ(givenText(reading("0.00002", Quantity::Dose, metric), Quantity::Dose, metric), "0.00002");
    EXPECT_EQ(reading("0.02", Quantity::Rate, metric), 2);
    // and every double does, a plain double product and quotient would not
    std::uint64_t state = 12345;
    int plainLost = 0;
    for (int i = 0; i < 20000; ++i) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        const double value = std::ldexp(double(state >> 11), -53) * std::pow(10.0, int(state % 9) - 3);
        for (const Quantity q : {Quantity::Length, Quantity::Dose}) {
            const std::string text = givenText(value, q, metric);
            ASSERT_EQ(reading(text, q, metric), value) << text;
            if (std::fabs(value * factor(q, metric)) >= 1e-5) {
                ASSERT_EQ(text.find('e'), std::string::npos) << text;
            }
            plainLost += value * factor(q, metric) / factor(q, metric) != value;
        }
    }
    EXPECT_GT(plainLost, 0);
}

}  // namespace
}  // namespace kestravo::catalogue
