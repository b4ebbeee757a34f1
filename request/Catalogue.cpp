#include "request/Catalogue.h"

#include <array>

namespace kestravo::catalogue {

namespace {

using enum Quantity;
using enum Place;
constexpr Precision S = Precision::Single;
constexpr Precision D = Precision::Double;
constexpr bool kPair = true, kOne = false;
constexpr bool kIn = true, kOut = false;

constexpr std::string_view kNotYet = "the fallout has not yet arrived at the time asked for";
constexpr std::string_view kPastLaws = "the stay lies past the laws' range (before 0.5 h or after 5000 h)";
constexpr std::string_view kNoExit =
    "the dose budget is not reached while the laws run (up to 5000 h): an open end, not a safe stay";

constexpr std::array<Row, std::size_t(Figure::Shelter) + 1> kRows{{
    {Figure::YieldKt, Scenario, "yield", Yield, S, kOne, kIn, "the weapon's yield", ""},
    {Figure::Windspeed, Scenario, "windspeed", Speed, S, kOne, kIn,
     "the effective wind carrying the fallout (0 on input: the default 15 mph)", ""},
    {Figure::DisplayYield, Scenario, "display_yield", Fraction, S, kOne, kOut,
     "the yield in the unit of display_unit, as the screens show it", ""},
    {Figure::DisplayUnit, Scenario, "display_unit", Word, S, kOne, kOut, "KILOTONS or MEGATONS", ""},
    {Figure::WindFactor, Scenario, "wind_factor", Fraction, S, kOne, kOut,
     "the factor the windspeed applies to every contour dimension", ""},
    {Figure::ContourDoseRate, Contour, "dose_rate", Rate, S, kOne, kOut,
     "the contour's dose rate at one hour after the burst", ""},
    {Figure::ContourDownwind, Contour, "downwind", Length, S, kOne, kOut, "the contour's downwind extent",
     ""},
    {Figure::ContourWidth, Contour, "width", Length, S, kOne, kOut, "the contour's greatest crosswind width",
     ""},
    {Figure::ContourGzWidth, Contour, "gz_width", Length, S, kOne, kOut,
     "the contour's width at ground zero (the upwind part)", ""},
    {Figure::ContourArea, Contour, "area", Area, S, kOne, kOut,
     "the ground the contour covers on the plane, the union of its circle and its ellipse: what a planner "
     "multiplies by a population density",
     ""},
    {Figure::ContourMapArea, Contour, "map_area", Area, S, kOne, kOut,
     "the ground its polygon covers on the WGS84 map, by geodesic polygons (the maps only)",
     "too small for the map to measure (under 10 square metres), or no polygon: a flat map has none for a "
     "contour holding both poles"},
    {Figure::TipArrival, Contour, "tip_arrival", Time, D, kOne, kOut,
     "when the fallout arrives at the contour's downwind tip", ""},
    {Figure::TipRateAtTime, Contour, "tip_rate_at_time", Rate, D, kOne, kOut,
     "the dose rate at the tip at the time asked for", kNotYet},
    {Figure::TipStayStart, Contour, "tip_stay_start", Time, D, kOne, kOut,
     "when the stay starts at the tip: its start, or the arrival if later", ""},
    {Figure::TipStayDose, Contour, "tip_stay_dose", Dose, D, kOne, kOut, "the dose over the stay at the tip",
     kPastLaws},
    {Figure::TipStayLimit, Contour, "tip_stay_limit", Time, D, kOne, kOut,
     "the latest exit from the tip that keeps the dose within the limit", kNoExit},
    {Figure::TipStayLimitExtrapolated, Contour, "tip_stay_limit_extrapolated", Flag, S, kOne, kOut,
     "true when the latest exit lies past 5000 h, the decay law carried past its range", ""},
    {Figure::TipStayDoseSheltered, Contour, "tip_stay_dose_sheltered", Dose, D, kPair, kOut,
     "the dose over the stay at the tip inside the shelter, for its two transmission factors", kPastLaws},
    {Figure::TipStayLimitSheltered, Contour, "tip_stay_limit_sheltered", Time, D, kPair, kOut,
     "the latest exit inside the shelter, for its two transmission factors", kNoExit},
    {Figure::TipStayLimitShelteredExtrapolated, Contour, "tip_stay_limit_sheltered_extrapolated", Flag, S,
     kOne, kOut, "true when either sheltered latest exit lies past 5000 h", ""},
    {Figure::PromptDose, PromptDose, "dose", Dose, S, kOne, kOut, "a prompt dose level", ""},
    {Figure::PromptDoseDistance, PromptDose, "distance", Length, S, kOne, kOut,
     "the distance from ground zero within which that prompt dose is received", ""},
    {Figure::FireballRadius, Scenario, "fireball_radius", Height, S, kOne, kOut, "the fireball's radius", ""},
    {Figure::CasualtyRadius, Scenario, "casualty_radius", Length, S, kOne, kOut,
     "the radius within which the casualties are expected", ""},
    {Figure::NoLocalFalloutHeight, Scenario, "no_local_fallout_height", Height, S, kOne, kOut,
     "the burst height above which there is no local fallout", ""},
    {Figure::BreakawayRadiusAir, Scenario, "breakaway_radius_air", Height, S, kOne, kOut,
     "the shock front's breakaway radius in an air burst", ""},
    {Figure::BreakawayRadiusSurface, Scenario, "breakaway_radius_surface", Height, S, kOne, kOut,
     "the shock front's breakaway radius in a surface burst", ""},
    {Figure::OnePsi, Scenario, "one_psi", Length, S, kOne, kOut,
     "the distance of 1 psi overpressure (known to exceed the manual's: see the caveats)", ""},
    {Figure::WindAtOneMile, Scenario, "wind_at_one_mile", Speed, S, kOne, kOut,
     "the peak wind behind the shock front at one mile", ""},
    {Figure::SecondDegreeBurn, Scenario, "second_degree_burn", Length, S, kOne, kOut,
     "the distance of second-degree burns", ""},
    {Figure::CloudTop, Scenario, "cloud_top", Height, S, kOne, kOut, "the stabilized cloud's top", ""},
    {Figure::CloudBottom, Scenario, "cloud_bottom", Height, S, kOne, kOut, "the stabilized cloud's bottom",
     ""},
    {Figure::CloudRadius, Scenario, "cloud_radius", Height, S, kOne, kOut, "the stabilized cloud's radius",
     ""},
    {Figure::CraterDiameter, Scenario, "crater_diameter", Height, S, kOne, kOut,
     "the crater's diameter in a surface burst", ""},
    {Figure::CraterDepth, Scenario, "crater_depth", Height, S, kOne, kOut, "the crater's depth", ""},
    {Figure::ContainmentDepth, Scenario, "containment_depth", Height, S, kOne, kOut,
     "the depth that contains an underground burst", ""},
    {Figure::FissionFraction, Scenario, "fission_fraction", Fraction, D, kOne, kIn,
     "the fission fraction of the yield, 0 < F <= 1", ""},
    {Figure::TerrainFactor, Scenario, "terrain_factor", Fraction, D, kOne, kIn,
     "the terrain factor, 0 < T <= 1 (1: smooth ground)", ""},
    {Figure::Time, Scenario, "time", Time, D, kOne, kIn, "the time of the dose rates asked for", ""},
    {Figure::StayStart, Scenario, "stay_start", Time, D, kOne, kIn, "the stay's start", ""},
    {Figure::StayEnd, Scenario, "stay_end", Time, D, kOne, kIn, "the stay's end", "the stay has no end"},
    {Figure::DoseLimit, Scenario, "dose_limit", Dose, D, kOne, kIn, "the dose a stay may receive", ""},
    {Figure::ShelterName, Shelter, "name", Word, S, kOne, kOut,
     "the shelter's name in the manual's table, or PF N", ""},
    {Figure::ShelterTransmission, Shelter, "transmission", Fraction, D, kPair, kOut,
     "the shelter's range of transmission factors", ""},
    {Figure::PointDownwind, Point, "downwind", Length, D, kOne, kIn, "the point's distance downwind", ""},
    {Figure::PointCrosswind, Point, "crosswind", Length, D, kOne, kIn,
     "the point's distance right of the axis (left: negative)", ""},
    {Figure::PointDistance, Point, "distance", Length, D, kOne, kOut, "the point's distance from ground zero",
     ""},
    {Figure::PointLat, Point, "lat", Degrees, D, kOne, kIn, "the point's latitude on the map", ""},
    {Figure::PointLon, Point, "lon", Degrees, D, kOne, kIn, "the point's longitude on the map", ""},
    {Figure::PointBandLow, Point, "band_low", Rate, D, kOne, kOut,
     "the dose rate at one hour of the innermost contour holding the point (0 outside them all)", ""},
    {Figure::PointBandHigh, Point, "band_high", Rate, D, kOne, kOut,
     "the dose rate at one hour of the next contour in",
     "the point lies inside the innermost contour: no bound"},
    {Figure::PointAxisEstimate, Point, "axis_estimate", Rate, D, kOne, kOut,
     "the dose rate at one hour on the axis, interpolated between the contours' tips",
     "the point is off the axis, or before the innermost tip or beyond the outermost"},
    {Figure::PointArrival, Point, "arrival", Time, D, kOne, kOut, "when the fallout arrives at the point",
     ""},
    {Figure::PointStayStart, Point, "stay_start", Time, D, kOne, kOut,
     "when the stay starts at the point: its start, or the arrival if later", ""},
    {Figure::PointRateAtTime, Point, "rate_at_time", Rate, D, kPair, kOut,
     "the dose rate at the point at the time asked for, for the band's two ends",
     "the fallout has not yet arrived, or the band has no high end"},
    {Figure::PointStayDose, Point, "stay_dose", Dose, D, kPair, kOut, "the dose over the stay at the point",
     "the stay lies past the laws' range, or the band has no high end"},
    {Figure::PointStayLimit, Point, "stay_limit", Time, D, kPair, kOut,
     "the latest exit from the point that keeps the dose within the limit", kNoExit},
    {Figure::PointStayLimitExtrapolated, Point, "stay_limit_extrapolated", Flag, S, kOne, kOut,
     "true when either latest exit lies past 5000 h", ""},
    {Figure::PointRateAtTimeSheltered, Point, "rate_at_time_sheltered", Rate, D, kPair, kOut,
     "the dose rate inside the shelter at the time asked for",
     "the fallout has not yet arrived, or the band has no high end"},
    {Figure::PointStayDoseSheltered, Point, "stay_dose_sheltered", Dose, D, kPair, kOut,
     "the dose over the stay inside the shelter",
     "the stay lies past the laws' range, or the band has no high end"},
    {Figure::PointStayLimitSheltered, Point, "stay_limit_sheltered", Time, D, kPair, kOut,
     "the latest exit inside the shelter", kNoExit},
    {Figure::PointStayLimitShelteredExtrapolated, Point, "stay_limit_sheltered_extrapolated", Flag, S, kOne,
     kOut, "true when either sheltered latest exit lies past 5000 h", ""},
    {Figure::FusionWarning, Scenario, "fusion_warning", Flag, S, kOne, kOut,
     "true above 200 kilotons, where the fallout is overestimated", ""},
    {Figure::Latitude, Input, "lat", Degrees, D, kOne, kIn, "ground zero's latitude on the map", ""},
    {Figure::Longitude, Input, "lon", Degrees, D, kOne, kIn, "ground zero's longitude on the map", ""},
    {Figure::Bearing, Input, "bearing", Angle, D, kOne, kIn, "where the fallout travels on the map", ""},
    {Figure::Shelter, Input, "shelter", Word, S, kOne, kIn,
     "a shelter named in the manual's table, or its PF", ""},
}};

constexpr bool inOrder() {
    for (std::size_t i = 0; i < kRows.size(); ++i)
        if (std::size_t(kRows[i].figure) != i) return false;
    return true;
}
static_assert(inOrder(), "the rows stand in the order of Figure");

std::size_t unitsIndex(Units units) {
    return (units.system == Units::System::Metric ? 2 : 0) + (units.dose == Units::Dose::Gray ? 1 : 0);
}

struct Keys {
    std::array<std::string, kRows.size()> key, input;
};

Keys keysIn(Units units) {
    Keys made;
    for (const Row& r : kRows) {
        const std::string_view suffix = unitSuffix(r.quantity, units);
        std::string k(r.stem);
        if (!suffix.empty()) k += "_" + std::string(suffix);
        made.input[std::size_t(r.figure)] = r.place == Point ? "point_" + k : k;
        made.key[std::size_t(r.figure)] = std::move(k);
    }
    return made;
}

// Each unit system's keys, written when first asked for.
template <std::size_t kIndex>
const Keys& keysOf() {
    static const Keys keys = keysIn({kIndex >= 2 ? Units::System::Metric : Units::System::Us,
                                     kIndex % 2 ? Units::Dose::Gray : Units::Dose::Rad});
    return keys;
}

const Keys& keysOf(Units units) {
    switch (unitsIndex(units)) {
    case 0:
        return keysOf<0>();
    case 1:
        return keysOf<1>();
    case 2:
        return keysOf<2>();
    default:
        return keysOf<3>();
    }
}

}  // namespace

std::span<const Row> rows() { return kRows; }

const Row& row(Figure figure) { return kRows[std::size_t(figure)]; }

double factor(Quantity quantity, Units units) {
    const bool metric = units.system == Units::System::Metric;
    const bool gray = units.dose == Units::Dose::Gray;
    switch (quantity) {
    case Length:
    case Speed:
        return metric ? 1.609344 : 1;
    case Height:
        return metric ? 0.3048 : 1;
    case Area:
        return metric ? 1.609344 * 1.609344 : 1;
    case Rate:
    case Dose:
        return gray ? 0.01 : 1;
    default:
        return 1;
    }
}

std::string_view unitSuffix(Quantity quantity, Units units) {
    const bool metric = units.system == Units::System::Metric;
    const bool gray = units.dose == Units::Dose::Gray;
    switch (quantity) {
    case Yield:
        return "kt";
    case Length:
        return metric ? "km" : "miles";
    case Height:
        return metric ? "m" : "ft";
    case Area:
        return metric ? "km2" : "mi2";
    case Speed:
        return metric ? "kmh" : "mph";
    case Time:
        return "h";
    case Rate:
        return gray ? "gy_per_h" : "r_per_hr";
    case Dose:
        return gray ? "gy" : "rad";
    case Angle:
        return "deg";
    case Degrees:
    case Fraction:
    case Word:
    case Flag:
        break;
    }
    return "";
}

const std::string& key(Figure figure, Units units) { return keysOf(units).key[std::size_t(figure)]; }

const std::string& inputKey(Figure figure, Units units) { return keysOf(units).input[std::size_t(figure)]; }

}  // namespace kestravo::catalogue
