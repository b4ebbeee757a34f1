/*
 * Holds one table that describes the reports' figures, and derives from it the keys, unit names
 * and conversions that reading and writing share. When the program is compiled, the source rows
 * are packed into rows that point into one block of text, and for each of four combinations of
 * units a second block spells out the keys. At run time a lookup is then only indexing: the figure
 * picks the place, the units pick the block, and the answer is a view into constant storage. All
 * of this rests on the source rows standing in the order of Figure. Number conversions go through
 * one long double factor for each quantity.
 */
#include "request/Catalogue.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace kestravo::catalogue {

namespace {

using enum Quantity;
using enum Place;
// Short names for the table's columns. The enumerators of Quantity and Place are opened above, but
// Figure's are written out in full, because names such as Time, PromptDose and Shelter occur in
// more than one of these enums.
constexpr Precision S = Precision::Single;
constexpr Precision D = Precision::Double;
// Both flags of a row are plain bools, the pair flag first and the input flag second. Swapping
// them still compiles, so a row must keep the order kOne or kPair, then kIn or kOut.
constexpr bool kPair = true, kOne = false;
constexpr bool kIn = true, kOut = false;

// What a null latest exit means, the one thing for every exit: the laws give
// no finite exit. Its bound marker says why.
constexpr std::string_view kNoExit =
    "no finite latest exit: with the bound marker exact or after, the budget is never reached at this rate, "
    "the law carried past 5000 h: no limit (an open end, not a safe stay); with the bound marker unbounded, "
    "the open end of the band leaves the exit without any bound";

// The rows as written; only the compiler reads them, to make kRows below.
struct SourceRow {
    // Must equal the row's own index in kSource; inOrder checks it.
    Figure figure;
    // What the figure belongs to. Point has an effect on the keys as well: such a figure gets a
    // second key with the prefix point_ for input.
    Place place;
    // The key without its unit. Stems may repeat in different places: downwind belongs both to a
    // contour and to the point, and lat both to the scenario and to the point.
    std::string_view stem;
    // Decides the unit at the end of the key and the conversion factor. A wrong quantity therefore
    // spoils both the name and the number.
    Quantity quantity;
    // This and the two flags below are only carried over into Row; neither the keys nor the
    // conversions in this table depend on them.
    Precision precision;
    // True for a figure that is a range with two ends. The shelter's transmission is the one such
    // row.
    bool pair;
    // Marks the figures that a request can give. The input key is laid out for each row whatever
    // this says, so inputKey answers for the other figures too.
    bool input;
    std::string_view meaning;
    // What a null value means for this figure; empty when the row gives it no meaning.
    std::string_view null;
};

// The size comes from Figure::Shelter, so that must stay the last enumerator. A new figure goes
// into the enum before it and into this table at the same position, since everything below finds a
// row by the enumerator's number. Nothing else needs writing for its keys: the stem and the
// quantity give the key in all four combinations of units. Too many rows do not compile, and too
// few leave blank rows at the end, which inOrder refuses.
constexpr std::array<SourceRow, std::size_t(Figure::Shelter) + 1> kSource{{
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
     "the dose rate at the tip at the time asked for",
     "the fallout has not yet arrived at the time asked for"},
    {Figure::TipRateAtTimeShelteredBest, Contour, "tip_rate_at_time_sheltered_best", Rate, D, kOne, kOut,
     "the dose rate at the time asked for in the best of the shelter's class (its lowest transmission)",
     "the fallout has not yet arrived at the time asked for"},
    {Figure::TipRateAtTimeShelteredWorst, Contour, "tip_rate_at_time_sheltered_worst", Rate, D, kOne, kOut,
     "the same in the worst of the class (its highest transmission)",
     "the fallout has not yet arrived at the time asked for"},
    {Figure::TipStayStart, Contour, "tip_stay_start", Time, D, kOne, kOut,
     "where the stay's dose is counted from at the tip: the latest of its start, the arrival and 0.5 h", ""},
    {Figure::TipStayDose, Contour, "tip_stay_dose", Dose, D, kOne, kOut,
     "the dose over the stay at the tip (0 when it ends by the arrival)",
     "the stay lies after the arrival and wholly before 0.5 h, where the laws give no dose (it is not 0)"},
    {Figure::TipStayDosePartial, Contour, "tip_stay_dose_partial", Flag, S, kOne, kOut,
     "true when the stay starts after the arrival but before 0.5 h: its dose is counted from 0.5 h, and more "
     "was received before it",
     ""},
    {Figure::TipStayDoseExtrapolated, Contour, "tip_stay_dose_extrapolated", Flag, S, kOne, kOut,
     "true when the stay reaches past 5000 h, the decay law carried past its range", ""},
    {Figure::TipStayDoseWithinRange, Contour, "tip_stay_dose_within_range", Dose, D, kOne, kOut,
     "the part of the stay's dose at the tip received by 5000 h, within the law's range",
     "the stay lies after the arrival and wholly before 0.5 h, where the laws give no dose (it is not 0)"},
    {Figure::TipStayDoseShelteredBest, Contour, "tip_stay_dose_sheltered_best", Dose, D, kOne, kOut,
     "the stay's dose in the best of the shelter's class",
     "the stay lies after the arrival and wholly before 0.5 h, where the laws give no dose (it is not 0)"},
    {Figure::TipStayDoseShelteredWorst, Contour, "tip_stay_dose_sheltered_worst", Dose, D, kOne, kOut,
     "the stay's dose in the worst of the shelter's class",
     "the stay lies after the arrival and wholly before 0.5 h, where the laws give no dose (it is not 0)"},
    {Figure::TipStayLimit, Contour, "tip_stay_limit", Time, D, kOne, kOut,
     "the latest exit from the tip that keeps the stay's dose within the limit", kNoExit},
    {Figure::TipStayLimitBound, Contour, "tip_stay_limit_bound", Word, S, kOne, kOut,
     "exact, or before when the exits at the tip (outdoors and sheltered) are counted from 0.5 h: the dose "
     "before it is left out, so leave before them",
     ""},
    {Figure::TipStayLimitExtrapolated, Contour, "tip_stay_limit_extrapolated", Flag, S, kOne, kOut,
     "true when the latest exit is past 5000 h or never reached, the decay law carried past its range", ""},
    {Figure::TipStayLimitShelteredBest, Contour, "tip_stay_limit_sheltered_best", Time, D, kOne, kOut,
     "the latest exit in the best of the shelter's class (the later one)", kNoExit},
    {Figure::TipStayLimitShelteredWorst, Contour, "tip_stay_limit_sheltered_worst", Time, D, kOne, kOut,
     "the latest exit in the worst of the shelter's class (the earlier one)", kNoExit},
    {Figure::TipStayLimitShelteredExtrapolated, Contour, "tip_stay_limit_sheltered_extrapolated", Flag, S,
     kOne, kOut, "true when either sheltered latest exit is past 5000 h or never reached", ""},
    {Figure::TipEntry, Contour, "tip_entry", Time, D, kOne, kOut,
     "the earliest entry, at or after the arrival and 0.5 h, for a stay of the length asked for within the "
     "limit",
     "no entry however late keeps the stay within the limit"},
    {Figure::TipEntryExtrapolated, Contour, "tip_entry_extrapolated", Flag, S, kOne, kOut,
     "true when that stay reaches past 5000 h", ""},
    {Figure::TipEntryShelteredBest, Contour, "tip_entry_sheltered_best", Time, D, kOne, kOut,
     "the earliest entry for the stay asked for in the best of the shelter's class",
     "no entry however late keeps the stay within the limit"},
    {Figure::TipEntryShelteredWorst, Contour, "tip_entry_sheltered_worst", Time, D, kOne, kOut,
     "the earliest entry for the stay asked for in the worst of the shelter's class",
     "no entry however late keeps the stay within the limit"},
    {Figure::TipEntryShelteredExtrapolated, Contour, "tip_entry_sheltered_extrapolated", Flag, S, kOne, kOut,
     "true when either sheltered stay reaches past 5000 h", ""},
    {Figure::TipRateBelow, Contour, "tip_rate_below", Time, D, kOne, kOut,
     "when the dose rate at the tip falls below the rate asked for (the arrival or 0.5 h when it is below "
     "from the start)",
     ""},
    {Figure::TipRateBelowExtrapolated, Contour, "tip_rate_below_extrapolated", Flag, S, kOne, kOut,
     "true when that time is past 5000 h", ""},
    {Figure::TipRateBelowShelteredBest, Contour, "tip_rate_below_sheltered_best", Time, D, kOne, kOut,
     "when the rate in the best of the shelter's class falls below the rate asked for", ""},
    {Figure::TipRateBelowShelteredWorst, Contour, "tip_rate_below_sheltered_worst", Time, D, kOne, kOut,
     "when the rate in the worst of the shelter's class falls below the rate asked for", ""},
    {Figure::TipRateBelowShelteredExtrapolated, Contour, "tip_rate_below_sheltered_extrapolated", Flag, S,
     kOne, kOut, "true when either sheltered time is past 5000 h", ""},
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
    {Figure::StayEnd, Scenario, "stay_end", Time, D, kOne, kIn,
     "the stay's end; in a scenario file inf, or an empty CSV cell or a JSON null beside the record's "
     "stay_start_h, is a stay with no end, as the reports write it",
     "the stay has no end"},
    {Figure::DoseLimit, Scenario, "dose_limit", Dose, D, kOne, kIn, "the dose a stay may receive", ""},
    {Figure::StayFor, Scenario, "stay_for", Time, D, kOne, kIn,
     "the length of a stay to find the earliest entry for (--stay-for)", ""},
    {Figure::RateBelow, Scenario, "rate_below", Rate, D, kOne, kIn,
     "the dose rate to find the time the rate falls below (--rate-below)", ""},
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
    {Figure::PointEstimate, Point, "estimate", Rate, D, kOne, kOut,
     "the best estimate of the dose rate at one hour at the point: within the band, the logarithm of the "
     "rate interpolated between the two contours' outlines that bracket it along the line from ground zero "
     "(an interpolation of the idealized pattern, not a law); above the innermost contour its rate, beyond "
     "the outermost that contour's rate",
     ""},
    {Figure::PointEstimateBound, Point, "estimate_bound", Word, S, kOne, kOut,
     "exact; at_least above the innermost contour (the band has no upper rate), at_most beyond the "
     "outermost: the side the true rate lies on, which every figure of the estimate follows",
     ""},
    {Figure::PointBandLow, Point, "band_low", Rate, D, kOne, kOut,
     "the dose rate at one hour of the innermost contour holding the point (0 outside them all)", ""},
    {Figure::PointBandHigh, Point, "band_high", Rate, D, kOne, kOut,
     "the dose rate at one hour of the next contour in; above the innermost contour, that contour's rate as "
     "a bound",
     ""},
    {Figure::PointBandHighBound, Point, "band_high_bound", Word, S, kOne, kOut,
     "exact, or at_least above the innermost contour, where the band has no upper rate; every figure at the "
     "band's high end follows it",
     ""},
    {Figure::PointArrival, Point, "arrival", Time, D, kOne, kOut, "when the fallout arrives at the point",
     ""},
    {Figure::PointStayStart, Point, "stay_start", Time, D, kOne, kOut,
     "where the stay's dose is counted from at the point: the latest of its start, the arrival and 0.5 h",
     ""},
    {Figure::PointRateAtTime, Point, "rate_at_time", Rate, D, kOne, kOut,
     "the dose rate at the time asked for at the point, by the best estimate",
     "the fallout has not yet arrived at the time asked for"},
    {Figure::PointRateAtTimeBound, Point, "rate_at_time_bound", Word, S, kOne, kOut,
     "exact, or at_least or at_most as the estimate's bound: the side the true figure lies on, for the "
     "estimate's figures outdoors and sheltered",
     ""},
    {Figure::PointRateAtTimeExtrapolated, Point, "rate_at_time_extrapolated", Flag, S, kOne, kOut,
     "true when any of these figures at the point, outdoors or sheltered, reaches past 5000 h", ""},
    {Figure::PointRateAtTimeBandLow, Point, "rate_at_time_band_low", Rate, D, kOne, kOut,
     "the dose rate at the time asked for at the band's low rate",
     "the fallout has not yet arrived at the time asked for"},
    {Figure::PointRateAtTimeBandHigh, Point, "rate_at_time_band_high", Rate, D, kOne, kOut,
     "the dose rate at the time asked for at the band's high rate (its bound is band_high_bound's)",
     "the fallout has not yet arrived at the time asked for"},
    {Figure::PointRateAtTimeShelteredBest, Point, "rate_at_time_sheltered_best", Rate, D, kOne, kOut,
     "the dose rate at the time asked for in the best of the shelter's class, by the best estimate",
     "the fallout has not yet arrived at the time asked for"},
    {Figure::PointRateAtTimeShelteredWorst, Point, "rate_at_time_sheltered_worst", Rate, D, kOne, kOut,
     "the dose rate at the time asked for in the worst of the shelter's class, by the best estimate",
     "the fallout has not yet arrived at the time asked for"},
    {Figure::PointRateAtTimeShelteredBandLow, Point, "rate_at_time_sheltered_band_low", Rate, D, kOne, kOut,
     "the dose rate at the time asked for in the best of the class at the band's low rate: the low end of "
     "the sheltered range",
     "the fallout has not yet arrived at the time asked for"},
    {Figure::PointRateAtTimeShelteredBandHigh, Point, "rate_at_time_sheltered_band_high", Rate, D, kOne, kOut,
     "the dose rate at the time asked for in the worst of the class at the band's high rate: the high end of "
     "the sheltered range",
     "the fallout has not yet arrived at the time asked for"},
    {Figure::PointStayDose, Point, "stay_dose", Dose, D, kOne, kOut,
     "the dose over the stay (0 when it ends by the arrival) at the point, by the best estimate",
     "the stay lies after the arrival and wholly before 0.5 h, where the laws give no dose (it is not 0)"},
    {Figure::PointStayDoseBound, Point, "stay_dose_bound", Word, S, kOne, kOut,
     "exact, or at_least or at_most as the estimate's bound: the side the true figure lies on, for the "
     "estimate's figures outdoors and sheltered",
     ""},
    {Figure::PointStayDoseExtrapolated, Point, "stay_dose_extrapolated", Flag, S, kOne, kOut,
     "true when any of these figures at the point, outdoors or sheltered, reaches past 5000 h", ""},
    {Figure::PointStayDoseBandLow, Point, "stay_dose_band_low", Dose, D, kOne, kOut,
     "the dose over the stay (0 when it ends by the arrival) at the band's low rate",
     "the stay lies after the arrival and wholly before 0.5 h, where the laws give no dose (it is not 0)"},
    {Figure::PointStayDoseBandHigh, Point, "stay_dose_band_high", Dose, D, kOne, kOut,
     "the dose over the stay (0 when it ends by the arrival) at the band's high rate (its bound is "
     "band_high_bound's)",
     "the stay lies after the arrival and wholly before 0.5 h, where the laws give no dose (it is not 0)"},
    {Figure::PointStayDoseShelteredBest, Point, "stay_dose_sheltered_best", Dose, D, kOne, kOut,
     "the dose over the stay (0 when it ends by the arrival) in the best of the shelter's class, by the best "
     "estimate",
     "the stay lies after the arrival and wholly before 0.5 h, where the laws give no dose (it is not 0)"},
    {Figure::PointStayDoseShelteredWorst, Point, "stay_dose_sheltered_worst", Dose, D, kOne, kOut,
     "the dose over the stay (0 when it ends by the arrival) in the worst of the shelter's class, by the "
     "best estimate",
     "the stay lies after the arrival and wholly before 0.5 h, where the laws give no dose (it is not 0)"},
    {Figure::PointStayDoseShelteredBandLow, Point, "stay_dose_sheltered_band_low", Dose, D, kOne, kOut,
     "the dose over the stay (0 when it ends by the arrival) in the best of the class at the band's low "
     "rate: the low end of the sheltered range",
     "the stay lies after the arrival and wholly before 0.5 h, where the laws give no dose (it is not 0)"},
    {Figure::PointStayDoseShelteredBandHigh, Point, "stay_dose_sheltered_band_high", Dose, D, kOne, kOut,
     "the dose over the stay (0 when it ends by the arrival) in the worst of the class at the band's high "
     "rate: the high end of the sheltered range",
     "the stay lies after the arrival and wholly before 0.5 h, where the laws give no dose (it is not 0)"},
    {Figure::PointStayDosePartial, Point, "stay_dose_partial", Flag, S, kOne, kOut,
     "true when the stay starts after the arrival but before 0.5 h: every dose at the point is counted from "
     "0.5 h, and more was received before it",
     ""},
    {Figure::PointStayDoseWithinRange, Point, "stay_dose_within_range", Dose, D, kOne, kOut,
     "the part of the estimate's stay dose received by 5000 h, within the law's range",
     "the stay lies after the arrival and wholly before 0.5 h, where the laws give no dose (it is not 0)"},
    {Figure::PointStayLimit, Point, "stay_limit", Time, D, kOne, kOut,
     "the latest exit that keeps the stay's dose within the limit at the point, by the best estimate",
     kNoExit},
    {Figure::PointStayLimitBound, Point, "stay_limit_bound", Word, S, kOne, kOut,
     "exact, or before or after (leave before it above the innermost contour or when counted from 0.5 h), or "
     "unbounded when those two pull apart: the side the true figure lies on, for the estimate's figures "
     "outdoors and sheltered",
     ""},
    {Figure::PointStayLimitExtrapolated, Point, "stay_limit_extrapolated", Flag, S, kOne, kOut,
     "true when any of these figures at the point, outdoors or sheltered, reaches past 5000 h or is never "
     "reached",
     ""},
    {Figure::PointStayLimitBandLow, Point, "stay_limit_band_low", Time, D, kOne, kOut,
     "the latest exit that keeps the stay's dose within the limit at the band's low rate", kNoExit},
    {Figure::PointStayLimitBandHigh, Point, "stay_limit_band_high", Time, D, kOne, kOut,
     "the latest exit that keeps the stay's dose within the limit at the band's high rate (its bound is "
     "band_high_bound's)",
     kNoExit},
    {Figure::PointStayLimitShelteredBest, Point, "stay_limit_sheltered_best", Time, D, kOne, kOut,
     "the latest exit that keeps the stay's dose within the limit in the best of the shelter's class, by the "
     "best estimate",
     kNoExit},
    {Figure::PointStayLimitShelteredWorst, Point, "stay_limit_sheltered_worst", Time, D, kOne, kOut,
     "the latest exit that keeps the stay's dose within the limit in the worst of the shelter's class, by "
     "the best estimate",
     kNoExit},
    {Figure::PointStayLimitShelteredBandLow, Point, "stay_limit_sheltered_band_low", Time, D, kOne, kOut,
     "the latest exit that keeps the stay's dose within the limit in the best of the class at the band's low "
     "rate: the late end of the sheltered range, the higher value",
     kNoExit},
    {Figure::PointStayLimitShelteredBandHigh, Point, "stay_limit_sheltered_band_high", Time, D, kOne, kOut,
     "the latest exit that keeps the stay's dose within the limit in the worst of the class at the band's "
     "high rate: the early end of the sheltered range, the lower value",
     kNoExit},
    {Figure::PointEntry, Point, "entry", Time, D, kOne, kOut,
     "the earliest entry, at or after the arrival and 0.5 h, for a stay of the length asked for within the "
     "limit at the point, by the best estimate",
     "no entry however late keeps the stay within the limit"},
    {Figure::PointEntryBound, Point, "entry_bound", Word, S, kOne, kOut,
     "exact, or after or before: the side the true figure lies on, for the estimate's figures outdoors and "
     "sheltered",
     ""},
    {Figure::PointEntryExtrapolated, Point, "entry_extrapolated", Flag, S, kOne, kOut,
     "true when any of these figures at the point, outdoors or sheltered, reaches past 5000 h", ""},
    {Figure::PointEntryBandLow, Point, "entry_band_low", Time, D, kOne, kOut,
     "the earliest entry, at or after the arrival and 0.5 h, for a stay of the length asked for within the "
     "limit at the band's low rate",
     "no entry however late keeps the stay within the limit"},
    {Figure::PointEntryBandHigh, Point, "entry_band_high", Time, D, kOne, kOut,
     "the earliest entry, at or after the arrival and 0.5 h, for a stay of the length asked for within the "
     "limit at the band's high rate (its bound is band_high_bound's)",
     "no entry however late keeps the stay within the limit"},
    {Figure::PointEntryShelteredBest, Point, "entry_sheltered_best", Time, D, kOne, kOut,
     "the earliest entry, at or after the arrival and 0.5 h, for a stay of the length asked for within the "
     "limit in the best of the shelter's class, by the best estimate",
     "no entry however late keeps the stay within the limit"},
    {Figure::PointEntryShelteredWorst, Point, "entry_sheltered_worst", Time, D, kOne, kOut,
     "the earliest entry, at or after the arrival and 0.5 h, for a stay of the length asked for within the "
     "limit in the worst of the shelter's class, by the best estimate",
     "no entry however late keeps the stay within the limit"},
    {Figure::PointEntryShelteredBandLow, Point, "entry_sheltered_band_low", Time, D, kOne, kOut,
     "the earliest entry, at or after the arrival and 0.5 h, for a stay of the length asked for within the "
     "limit in the best of the class at the band's low rate: the low end of the sheltered range",
     "no entry however late keeps the stay within the limit"},
    {Figure::PointEntryShelteredBandHigh, Point, "entry_sheltered_band_high", Time, D, kOne, kOut,
     "the earliest entry, at or after the arrival and 0.5 h, for a stay of the length asked for within the "
     "limit in the worst of the class at the band's high rate: the high end of the sheltered range",
     "no entry however late keeps the stay within the limit"},
    {Figure::PointRateBelow, Point, "rate_below", Time, D, kOne, kOut,
     "when the dose rate falls below the rate asked for (the arrival or 0.5 h when it is below from the "
     "start) at the point, by the best estimate",
     ""},
    {Figure::PointRateBelowBound, Point, "rate_below_bound", Word, S, kOne, kOut,
     "exact, or after or before: the side the true figure lies on, for the estimate's figures outdoors and "
     "sheltered",
     ""},
    {Figure::PointRateBelowExtrapolated, Point, "rate_below_extrapolated", Flag, S, kOne, kOut,
     "true when any of these figures at the point, outdoors or sheltered, reaches past 5000 h", ""},
    {Figure::PointRateBelowBandLow, Point, "rate_below_band_low", Time, D, kOne, kOut,
     "when the dose rate falls below the rate asked for (the arrival or 0.5 h when it is below from the "
     "start) at the band's low rate",
     ""},
    {Figure::PointRateBelowBandHigh, Point, "rate_below_band_high", Time, D, kOne, kOut,
     "when the dose rate falls below the rate asked for (the arrival or 0.5 h when it is below from the "
     "start) at the band's high rate (its bound is band_high_bound's)",
     ""},
    {Figure::PointRateBelowShelteredBest, Point, "rate_below_sheltered_best", Time, D, kOne, kOut,
     "when the dose rate falls below the rate asked for (the arrival or 0.5 h when it is below from the "
     "start) in the best of the shelter's class, by the best estimate",
     ""},
    {Figure::PointRateBelowShelteredWorst, Point, "rate_below_sheltered_worst", Time, D, kOne, kOut,
     "when the dose rate falls below the rate asked for (the arrival or 0.5 h when it is below from the "
     "start) in the worst of the shelter's class, by the best estimate",
     ""},
    {Figure::PointRateBelowShelteredBandLow, Point, "rate_below_sheltered_band_low", Time, D, kOne, kOut,
     "when the dose rate falls below the rate asked for (the arrival or 0.5 h when it is below from the "
     "start) in the best of the class at the band's low rate: the low end of the sheltered range",
     ""},
    {Figure::PointRateBelowShelteredBandHigh, Point, "rate_below_sheltered_band_high", Time, D, kOne, kOut,
     "when the dose rate falls below the rate asked for (the arrival or 0.5 h when it is below from the "
     "start) in the worst of the class at the band's high rate: the high end of the sheltered range",
     ""},
    {Figure::PointDecay1H, Point, "rate_at_1h", Rate, D, kOne, kOut,
     "the dose rate at the point at 1 h after the burst, by the best estimate (the decay table)",
     "the fallout has not yet arrived at the time asked for"},
    {Figure::PointDecay2H, Point, "rate_at_2h", Rate, D, kOne, kOut,
     "the dose rate at the point at 2 h after the burst, by the best estimate (the decay table)",
     "the fallout has not yet arrived at the time asked for"},
    {Figure::PointDecay3H, Point, "rate_at_3h", Rate, D, kOne, kOut,
     "the dose rate at the point at 3 h after the burst, by the best estimate (the decay table)",
     "the fallout has not yet arrived at the time asked for"},
    {Figure::PointDecay6H, Point, "rate_at_6h", Rate, D, kOne, kOut,
     "the dose rate at the point at 6 h after the burst, by the best estimate (the decay table)",
     "the fallout has not yet arrived at the time asked for"},
    {Figure::PointDecay12H, Point, "rate_at_12h", Rate, D, kOne, kOut,
     "the dose rate at the point at 12 h after the burst, by the best estimate (the decay table)",
     "the fallout has not yet arrived at the time asked for"},
    {Figure::PointDecay24H, Point, "rate_at_24h", Rate, D, kOne, kOut,
     "the dose rate at the point at 24 h after the burst, by the best estimate (the decay table)",
     "the fallout has not yet arrived at the time asked for"},
    {Figure::PointDecay48H, Point, "rate_at_48h", Rate, D, kOne, kOut,
     "the dose rate at the point at 48 h after the burst, by the best estimate (the decay table)",
     "the fallout has not yet arrived at the time asked for"},
    {Figure::PointDecay168H, Point, "rate_at_168h", Rate, D, kOne, kOut,
     "the dose rate at the point at 168 h after the burst, by the best estimate (the decay table)",
     "the fallout has not yet arrived at the time asked for"},
    {Figure::PointDecay336H, Point, "rate_at_336h", Rate, D, kOne, kOut,
     "the dose rate at the point at 336 h after the burst, by the best estimate (the decay table)",
     "the fallout has not yet arrived at the time asked for"},
    {Figure::PointDecay720H, Point, "rate_at_720h", Rate, D, kOne, kOut,
     "the dose rate at the point at 720 h after the burst, by the best estimate (the decay table)",
     "the fallout has not yet arrived at the time asked for"},
    {Figure::FusionWarning, Scenario, "fusion_warning", Flag, S, kOne, kOut,
     "true above 200 kilotons, where the fallout is overestimated", ""},
    {Figure::Latitude, Scenario, "lat", Degrees, D, kOne, kIn,
     "ground zero's latitude on the map (written with a point given on the map, which a scenario file then "
     "reads by its place around it)",
     ""},
    {Figure::Longitude, Scenario, "lon", Degrees, D, kOne, kIn,
     "ground zero's longitude on the map (written with a point given on the map)", ""},
    {Figure::Bearing, Scenario, "bearing", Angle, D, kOne, kIn,
     "where the fallout travels on the map, degrees clockwise from north (written with a point given on the "
     "map)",
     ""},
    {Figure::Shelter, Input, "shelter", Word, S, kOne, kIn,
     "a shelter named in the manual's table, or its PF", ""},
}};

// Compares each row's figure with its index and stops at the first that differs. Two rows
// exchanged show at once. A row left out shifts the ones after it, and even if only the last is
// missing, its blank slot holds figure 0, which is not its index.
constexpr bool inOrder() {
    for (std::size_t i = 0; i < kSource.size(); ++i)
        if (std::size_t(kSource[i].figure) != i) return false;
    return true;
}
// row() and the key lookups index by the enumerator and never search. Without this check a
// misplaced row would quietly give one figure the name, unit and meaning of another.
static_assert(inOrder(), "the rows stand in the order of Figure");

// Every row's texts end to end, and the rows pointing into them by place.
constexpr std::size_t rowTextSize() {
    // Has to count just the three texts that kRowText copies. Counting too little makes the copy
    // run past the array, which stops the compilation; counting too much leaves unused zero
    // characters at the end.
    std::size_t size = 0;
    for (const SourceRow& r : kSource) size += r.stem.size() + r.meaning.size() + r.null.size();
    return size;
}

// The texts follow each other with no terminator or gap between them, so a text can be found again
// only by its place and its size together. A text used by several rows, such as kNoExit, is copied
// once for each of them.
constexpr std::array<char, rowTextSize()> kRowText = [] {
    std::array<char, rowTextSize()> text{};
    std::size_t at = 0;
    // The order stem, meaning, null is an agreement with kRows below, which works out the places
    // by walking the same texts in the same order. Change one and the other must follow, or every
    // view would cut into its neighbours.
    for (const SourceRow& r : kSource)
        for (const std::string_view part : {r.stem, r.meaning, r.null})
            for (const char ch : part) text[at++] = ch;
    return text;
}();

// Walks kSource a second time and records where each text landed. The first row shows it: the stem
// "yield" is at 0 with size 5, its meaning at 5 with size 18, and its empty null text at 23 with
// size 0, so the second row's stem starts at 23.
constexpr std::array<Row, kSource.size()> kRows = [] {
    std::array<Row, kSource.size()> rows{};
    std::uint32_t at = 0;
    // Hands out the current place and moves on by the text's size. Each call changes `at`, so the
    // calls must come in the order in which the texts were copied, with none left out and none
    // repeated.
    const auto place = [&](std::string_view part) {
        // A place counted from the start of kRowText rather than a pointer; RowText::view adds the
        // two together.
        const RowText text(at, std::uint32_t(part.size()));
        at += std::uint32_t(part.size());
        return text;
    };
    for (std::size_t i = 0; i < kSource.size(); ++i) {
        const SourceRow& r = kSource[i];
        // The stem and the meaning are placed in statements of their own, ahead of the initializer
        // below, because Row holds other fields between them and the order of the calls is what
        // matters here.
        const RowText stem = place(r.stem);
        const RowText meaning = place(r.meaning);
        // The null text is placed last. An empty one takes no room, but still gets a valid place
        // with size 0, so its view is simply empty.
        rows[i] = {r.figure, r.place, stem, r.quantity, r.precision, r.pair, r.input, meaning, place(r.null)};
    }
    return rows;
}();

// A unit's names: the word a key ends with, and the text a page writes.
struct UnitNames {
    // The suffix is spelled to fit a key, with letters, digits and underscores only, while the
    // text may hold a slash: kmh beside km/h. Both are empty for a quantity without a unit.
    std::string_view suffix, text;
};

// The one place where units are named, so that keys and pages cannot disagree. Lengths, heights,
// areas and speeds follow the system; rates and doses follow the dose unit. The two choices are
// independent: metric lengths may go with rad, and miles with gray. A new unit here needs its
// number in exactFactor as well.
constexpr UnitNames unitNames(Quantity quantity, Units units) {
    const bool metric = units.system == Units::System::Metric;
    const bool gray = units.dose == Units::Dose::Gray;
    switch (quantity) {
    // Yield, time and angle have one unit in every combination, so neither choice is looked at.
    case Yield:
        return {"kt", "kt"};
    case Length:
        return metric ? UnitNames{"km", "km"} : UnitNames{"miles", "mi"};
    case Height:
        return metric ? UnitNames{"m", "m"} : UnitNames{"ft", "ft"};
    case Area:
        return metric ? UnitNames{"km2", "km2"} : UnitNames{"mi2", "mi2"};
    case Speed:
        return metric ? UnitNames{"kmh", "km/h"} : UnitNames{"mph", "mph"};
    case Time:
        return {"h", "h"};
    case Rate:
        return gray ? UnitNames{"gy_per_h", "Gy/h"} : UnitNames{"r_per_hr", "R/HR"};
    case Dose:
        return gray ? UnitNames{"gy", "Gy"} : UnitNames{"rad", "rad"};
    case Angle:
        return {"deg", "deg"};
    // Degrees has no suffix although Angle has one: a latitude's key is plain lat, while the
    // bearing's is bearing_deg. The quantities are listed without a default, so a compiler that
    // warns of unhandled enumerators points here when one is added.
    case Degrees:
    case Fraction:
    case Word:
    case Flag:
        break;
    }
    // Empty names tell the key builders to leave out the underscore too.
    return {};
}

constexpr std::string_view suffixOf(Quantity quantity, Units units) {
    return unitNames(quantity, units).suffix;
}

// The index of the units in kEveryUnits.
constexpr std::size_t unitsIndex(Units units) {
    // Neither metric nor gray is 0, gray alone 1, metric alone 2, both 3. kEveryUnits must list
    // its units in this same order, because kKeyText<k> is built from kEveryUnits[k] while the
    // lookup at run time picks k with this function.
    return (units.system == Units::System::Metric ? 2 : 0) + (units.dose == Units::Dose::Gray ? 1 : 0);
}

// Every key of one unit system, written out when the program is compiled,
// end to end in one block of text: for each figure `"key": ` (the key, and
// its JSON member's start with either colon, are views into it), then for a
// figure of the point its input key `point_key`.
constexpr std::string_view kPoint = "point_";
// Four characters. The opening quote is written by itself and substr(1) supplies the closing
// quote, the colon and the blank, so the whole size is what one quoted key adds to its own length.
constexpr std::string_view kQuoted = "\"\": ";  // the quotes and the colon around a key

// The length of the finished key. "downwind" in miles is 8 + 1 + 5 = 14, for downwind_miles; "lat"
// has no unit and stays at 3, as no underscore is added without a suffix.
constexpr std::size_t stemAndSuffix(const SourceRow& r, Units units) {
    const std::size_t suffix = suffixOf(r.quantity, units).size();
    return r.stem.size() + (suffix ? 1 + suffix : 0);
}

// Has to add up what the constructor of KeyText writes. The contour's downwind_miles takes 14 + 4
// = 18 characters; the point's takes those 18 and another 6 + 14 = 20 for point_downwind_miles, 38
// in all.
constexpr std::size_t keyTextSize(Units units) {
    std::size_t size = 0;
    for (const SourceRow& r : kSource)
        size += stemAndSuffix(r, units) + kQuoted.size() +
                (r.place == Point ? kPoint.size() + stemAndSuffix(r, units) : 0);
    return size;
}

// The keys of one combination of units with the places where they start. The size is a template
// parameter because suffixes differ in length, miles against km, so each combination needs a block
// of its own size.
template <std::size_t kSize>
struct KeyText {
    std::array<char, kSize> text{};
    std::array<std::uint32_t, kSource.size()> quoted{};  // where `"key": ` starts
    std::array<std::uint32_t, kSource.size()> input{};   // where the input key starts
    // Of the bare key: quotes, colon, blank and the point_ prefix are not in it, and the functions
    // below add them where their view needs them.
    std::array<std::uint16_t, kSource.size()> length{};  // the key's length

    // Writes the rows one after another and notes each start before writing. In miles and rad the
    // first row gives "yield_kt": with its blank, 8 + 4 = 12 characters, so its start is 0, its
    // length 8, and the next row starts at 12. The constants of this type are made during
    // compilation, so an error in the counting is found there and not at run time.
    constexpr explicit KeyText(Units units) {
        std::size_t at = 0;
        // The only writer of the text. Running past the end is not allowed in a constant
        // expression, so a block sized too small does not compile.
        const auto put = [&](std::string_view part) {
            for (const char c : part) text[at++] = c;
        };
        // Writes just what stemAndSuffix counts, the underscore only with a suffix. It serves both
        // spellings of a point's key, so they can differ in nothing but the prefix.
        const auto putKey = [&](const SourceRow& r) {
            put(r.stem);
            if (const std::string_view suffix = suffixOf(r.quantity, units); !suffix.empty()) {
                put("_");
                put(suffix);
            }
        };
        for (const SourceRow& r : kSource) {
            const std::size_t f = std::size_t(r.figure);
            // Taken before anything is written: this is the place of the opening quote, not of the
            // key's first letter.
            quoted[f] = std::uint32_t(at);
            length[f] = std::uint16_t(stemAndSuffix(r, units));
            put("\"");
            putKey(r);
            put(kQuoted.substr(1));
            // By default the input key is the output key itself, found by stepping over the
            // opening quote, and takes no text of its own.
            input[f] = quoted[f] + 1;
            // The prefix keeps the point's input apart from the scenario's: both have a figure
            // with the stem lat, and without it the two would be read under one key.
            if (r.place == Point) {
                input[f] = std::uint32_t(at);
                put(kPoint);
                putKey(r);
            }
        }
    }
    // Steps over the opening quote and stops before the closing one. The view ends by its length
    // alone, since the text runs straight on, so it must not be handed on as a terminated string.
    constexpr std::string_view key(std::size_t f) const { return {text.data() + quoted[f] + 1, length[f]}; }
    // Adds the prefix to the length under the same condition by which the constructor wrote it.
    // For the point's downwind distance in miles that is 14 + 6 = 20 characters; testing anything
    // else here would cut the key short or run into the next one.
    constexpr std::string_view inputKey(std::size_t f) const {
        return {text.data() + input[f], length[f] + (kRows[f].place == Point ? kPoint.size() : 0)};
    }
    // The blank is the last character, so the form without it is the same text seen one character
    // shorter. For downwind_miles that is 18 characters with the blank and 17 without.
    constexpr std::string_view member(std::size_t f, bool spaced) const {
        return {text.data() + quoted[f], length[f] + kQuoted.size() - (spaced ? 0 : 1)};
    }
};

// The block's size and its contents come from the same element of kEveryUnits, so they always fit
// each other. As constants of the whole program, they keep every view taken from them valid.
template <std::size_t kIndex>
constexpr KeyText<keyTextSize(kEveryUnits[kIndex])> kKeyText{kEveryUnits[kIndex]};

// Samples from three of the blocks. Block 3 must give km and block 1 still miles, because those
// two differ in the system as well as in their number; an order of kEveryUnits that breaks this
// stops the compilation.
static_assert(kKeyText<0>.key(std::size_t(Figure::ContourDownwind)) == "downwind_miles");
static_assert(kKeyText<3>.member(std::size_t(Figure::ContourDownwind), true) == "\"downwind_km\": ");
static_assert(kKeyText<1>.member(std::size_t(Figure::ContourDownwind), false) == "\"downwind_miles\":");

// The three views of figure f in these units.
enum class View { Key, Input, Member, SpacedMember };

// Picks the view once the block is known at compile time. All four kinds are cut from the same
// text, so nothing is built or copied.
template <std::size_t kIndex>
constexpr std::string_view viewOf(std::size_t f, View view) {
    switch (view) {
    case View::Key:
        return kKeyText<kIndex>.key(f);
    case View::Input:
        return kKeyText<kIndex>.inputKey(f);
    case View::Member:
        return kKeyText<kIndex>.member(f, false);
    // Leaves the switch for the return at the end, which gives the function a result on every
    // path.
    case View::SpacedMember:
        break;
    }
    return kKeyText<kIndex>.member(f, true);
}

// Turns units known only at run time into the template's index, which has to be a constant; hence
// one case for each block.
std::string_view viewOf(Figure figure, Units units, View view) {
    const std::size_t f = std::size_t(figure);
    switch (unitsIndex(units)) {
    case 0:
        return viewOf<0>(f, view);
    case 1:
        return viewOf<1>(f, view);
    case 2:
        return viewOf<2>(f, view);
    // Stands for 3, the one value of unitsIndex left after the cases above.
    default:
        return viewOf<3>(f, view);
    }
}

}  // namespace

// The next text follows without a terminator, so the size is part of the answer and data() alone
// must not be read as a C string. The characters are constant storage, so the view may be kept.
std::string_view RowText::view() const { return {kRowText.data() + at_, size_}; }

// In the order of Figure, so the position in the span is also the enumerator's number.
std::span<const Row> rows() { return kRows; }

// Indexes without a check, so the figure must be a real enumerator; a number cast from outside the
// enum would read past the table.
const Row& row(Figure figure) { return kRows[std::size_t(figure)]; }

// What a figure in the laws' own units, miles, feet, miles per hour, roentgen and rad, is
// multiplied by to give the asked units. Ten miles become 16.09344 km, and 100 rad become 1 Gy.
// The value stays a long double so that, where that type is wider than double, the rounding that
// counts happens only once, at the end.
long double exactFactor(Quantity quantity, Units units) {
    const bool metric = units.system == Units::System::Metric;
    const bool gray = units.dose == Units::Dose::Gray;
    switch (quantity) {
    // Speed shares the factor of length because the hour is the same on both sides: mph to km/h
    // changes only the mile.
    case Length:
    case Speed:
        return metric ? 1.609344L : 1;
    case Height:
        return metric ? 0.3048L : 1;
    case Area:
        return metric ? 1.609344L * 1.609344L : 1;
    // Rates and doses take the same hundredth, so a roentgen is counted here like a rad.
    case Rate:
    case Dose:
        return gray ? 0.01L : 1;
    // Yield, time, angles and everything without a unit are the same in all systems. A new
    // quantity also lands here without a warning, so one that does change with the units needs a
    // case of its own.
    default:
        return 1;
    }
}

// The factor for code that works in double. For an area it may differ in the last bit from
// exactFactor, so a value that must come back exactly goes through inLawUnits and givenText, which
// both use the exact one.
double factor(Quantity quantity, Units units) {
    // An area's is the square of the length's double, as areas have been
    // converted from the first.
    if (quantity == Area) return factor(Length, units) * factor(Length, units);
    return double(exactFactor(quantity, units));
}

// Empty for a quantity without a unit, and without the underscore that joins it to a stem; the
// caller has to add that.
std::string_view unitSuffix(Quantity quantity, Units units) { return suffixOf(quantity, units); }

// The way back from a value as given: it divides by the factor that givenText multiplies by and
// rounds to double only at the end. 16.09344 km gives 10 miles. When the units are the laws' own,
// the factor is 1 and only the rounding is left.
double inLawUnits(long double given, Quantity quantity, Units units) {
    return double(given / exactFactor(quantity, units));
}

// Finds the shortest decimal in the given units that inLawUnits turns back into exactly lawValue.
// The test is made on the law's value and not on the converted one, because that is what a reader
// of the text will compute with: printing the converted number rounded to some fixed count of
// digits could bring back a neighbouring double, and with it slightly different figures.
std::string givenText(double lawValue, Quantity quantity, Units units) {
    const long double given = static_cast<long double>(lawValue) * exactFactor(quantity, units);
    char text[64];
    std::to_chars_result written{};
    // 21 significant digits hold an extended double.
    for (int digits = 1; digits <= 21; ++digits) {
        written = std::to_chars(text, text + sizeof text, given, std::chars_format::general, digits);
        long double back = 0;
        std::from_chars(text, written.ptr, back);
        if (inLawUnits(back, quantity, units) == lawValue) break;
    }
    std::string out(text, written.ptr);
    // The shortest digits may come as an exponent ("3e+01" for 30): a person
    // reads plain decimals, so write those digits without one, within the
    // range where that stays short.
    if (const std::size_t e = out.find('e'); e != std::string::npos && std::isfinite(lawValue)) {
        // The text after the e is a sign and digits, "+01" giving 1. atoi needs a terminator,
        // which the string has and the raw buffer does not.
        const int exponent = std::atoi(out.c_str() + e + 1);
        // Counts digits only, since a minus sign and the point may stand among them: "1.5" has 2.
        const std::size_t mantissaDigits = std::count_if(out.begin(), out.begin() + std::ptrdiff_t(e),
                                                         [](char c) { return c >= '0' && c <= '9'; });
        // Within these bounds the plain form stays well inside the buffer of 64, even with 21
        // digits. Beyond them the exponent is kept, as in 1e+16.
        if (exponent >= -5 && exponent < 16) {
            long double back = 0;
            // Reads the chosen text again and writes that number, not `given`, so the plain form
            // keeps the digits that passed the test above.
            std::from_chars(text, written.ptr, back);
            // The digits left after the point once the exponent is worked in: "1.5e-05" has 2 - 1
            // + 5 = 6 and becomes 0.000015, while "2.5e+03" comes to -2, is held at 0 and becomes
            // 2500.
            const int decimals = std::max(0, int(mantissaDigits) - 1 - exponent);
            written = std::to_chars(text, text + sizeof text, back, std::chars_format::fixed, decimals);
            out.assign(text, written.ptr);
        }
    }
    // A whole number gets a decimal part, so 30 is written 30.0 and zero 0.0. A text that already
    // has a point or an exponent is left alone, and so are inf and nan, which would no longer read
    // as numbers with it.
    if (std::isfinite(lawValue) && out.find_first_of(".e") == std::string::npos) out += ".0";
    return out;
}

// For people to read, and not always the key's suffix: miles are "mi" here and "miles" in a key.
// Empty for a quantity without a unit.
std::string_view unitText(Quantity quantity, Units units) { return unitNames(quantity, units).text; }

// Unique only within one place: a contour and the point both have downwind_miles, so the object or
// column around it must tell them apart.
std::string_view key(Figure figure, Units units) { return viewOf(figure, units, View::Key); }

// Differs from key() for the point's figures alone, which carry the prefix point_ here.
std::string_view inputKey(Figure figure, Units units) { return viewOf(figure, units, View::Input); }

// The quotes and the colon are included, so a writer adds only the value. No escaping is needed,
// since stems and suffixes hold nothing but letters, digits and underscores; a new stem must keep
// to that.
std::string_view jsonMember(Figure figure, Units units, bool spaced) {
    return viewOf(figure, units, spaced ? View::SpacedMember : View::Member);
}

}  // namespace kestravo::catalogue
