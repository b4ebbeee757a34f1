// The catalogue of figures: one row for each figure the command line writes
// or reads, with its key's stem, its quantity, the precision it is computed
// in, its meaning and what a null means for it. Every key comes from here:
// the JSON and JSON Lines members, the CSV columns, the map properties, the
// scenario files' keys, --help's list of them and the man page's table.
//
// A key is its stem and the unit of its quantity in the unit system asked
// for: a length is "downwind_miles", a speed "windspeed_mph", a rate
// "dose_rate_r_per_hr", a dose "dose_rad". A figure without a unit (a
// fraction, a word, a mark) is its stem alone.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kestravo::catalogue {

enum class Quantity : std::uint8_t {
    Yield,   // kilotons
    Length,  // along the ground
    Height,  // heights, radii and depths given in feet
    Area,    // ground covered
    Speed,
    Time,  // hours after the burst
    Rate,  // the dose rate of the fallout's gamma rays
    Dose,
    Angle,     // a bearing, degrees clockwise from north
    Degrees,   // a latitude or a longitude
    Fraction,  // a number without a unit
    Word,
    Flag,
};

// The type the figure is computed in, and so the one its text is the
// shortest of: the effects' laws in single precision, the fallout's over
// time, place and shelter, and the values given, in double.
enum class Precision : std::uint8_t { Single, Double };

// Where a figure stands in a report.
enum class Place : std::uint8_t {
    Scenario,    // the record's own members
    Contour,     // each of "fallout_contours"
    PromptDose,  // each of "prompt_dose"
    Shelter,     // "shelter"
    Point,       // "point"; a scenario file's and a CSV's key is "point_" and its key
    Input,       // read from a scenario file only
};

enum class Figure : std::uint8_t {
    YieldKt,
    Windspeed,
    DisplayYield,
    DisplayUnit,
    WindFactor,
    ContourDoseRate,
    ContourDownwind,
    ContourWidth,
    ContourGzWidth,
    ContourArea,
    ContourMapArea,
    TipArrival,
    TipRateAtTime,
    TipRateAtTimeShelteredBest,
    TipRateAtTimeShelteredWorst,
    TipStayStart,
    TipStayDose,
    TipStayDosePartial,
    TipStayDoseExtrapolated,
    TipStayDoseWithinRange,
    TipStayDoseShelteredBest,
    TipStayDoseShelteredWorst,
    TipStayLimit,
    TipStayLimitBound,
    TipStayLimitExtrapolated,
    TipStayLimitShelteredBest,
    TipStayLimitShelteredWorst,
    TipStayLimitShelteredExtrapolated,
    TipEntry,
    TipEntryExtrapolated,
    TipEntryShelteredBest,
    TipEntryShelteredWorst,
    TipEntryShelteredExtrapolated,
    TipRateBelow,
    TipRateBelowExtrapolated,
    TipRateBelowShelteredBest,
    TipRateBelowShelteredWorst,
    TipRateBelowShelteredExtrapolated,
    PromptDose,
    PromptDoseDistance,
    FireballRadius,
    CasualtyRadius,
    NoLocalFalloutHeight,
    BreakawayRadiusAir,
    BreakawayRadiusSurface,
    OnePsi,
    WindAtOneMile,
    SecondDegreeBurn,
    CloudTop,
    CloudBottom,
    CloudRadius,
    CraterDiameter,
    CraterDepth,
    ContainmentDepth,
    FissionFraction,
    TerrainFactor,
    Time,
    StayStart,
    StayEnd,
    DoseLimit,
    StayFor,
    RateBelow,
    ShelterName,
    ShelterTransmission,
    PointDownwind,
    PointCrosswind,
    PointDistance,
    PointLat,
    PointLon,
    PointEstimate,
    PointEstimateBound,
    PointBandLow,
    PointBandHigh,
    PointBandHighBound,
    PointArrival,
    PointStayStart,
    PointRateAtTime,
    PointRateAtTimeBound,
    PointRateAtTimeExtrapolated,
    PointRateAtTimeBandLow,
    PointRateAtTimeBandHigh,
    PointRateAtTimeShelteredBest,
    PointRateAtTimeShelteredWorst,
    PointRateAtTimeShelteredBandLow,
    PointRateAtTimeShelteredBandHigh,
    PointStayDose,
    PointStayDoseBound,
    PointStayDoseExtrapolated,
    PointStayDoseBandLow,
    PointStayDoseBandHigh,
    PointStayDoseShelteredBest,
    PointStayDoseShelteredWorst,
    PointStayDoseShelteredBandLow,
    PointStayDoseShelteredBandHigh,
    PointStayDosePartial,
    PointStayDoseWithinRange,
    PointStayLimit,
    PointStayLimitBound,
    PointStayLimitExtrapolated,
    PointStayLimitBandLow,
    PointStayLimitBandHigh,
    PointStayLimitShelteredBest,
    PointStayLimitShelteredWorst,
    PointStayLimitShelteredBandLow,
    PointStayLimitShelteredBandHigh,
    PointEntry,
    PointEntryBound,
    PointEntryExtrapolated,
    PointEntryBandLow,
    PointEntryBandHigh,
    PointEntryShelteredBest,
    PointEntryShelteredWorst,
    PointEntryShelteredBandLow,
    PointEntryShelteredBandHigh,
    PointRateBelow,
    PointRateBelowBound,
    PointRateBelowExtrapolated,
    PointRateBelowBandLow,
    PointRateBelowBandHigh,
    PointRateBelowShelteredBest,
    PointRateBelowShelteredWorst,
    PointRateBelowShelteredBandLow,
    PointRateBelowShelteredBandHigh,
    PointDecay1H,
    PointDecay2H,
    PointDecay3H,
    PointDecay6H,
    PointDecay12H,
    PointDecay24H,
    PointDecay48H,
    PointDecay168H,
    PointDecay336H,
    PointDecay720H,
    FusionWarning,
    Latitude,
    Longitude,
    Bearing,
    Shelter,
};

// A text of the catalogue, as where it stands in the one block of all its
// texts: the rows hold no pointers, so that the program's start has none of
// them to relocate and their pages stay shared between processes.
class RowText {
public:
    constexpr RowText() = default;
    constexpr RowText(std::uint32_t at, std::uint32_t size) : at_(at), size_(size) {}
    std::string_view view() const;
    operator std::string_view() const { return view(); }
    constexpr std::size_t size() const { return size_; }
    constexpr bool empty() const { return size_ == 0; }

private:
    std::uint32_t at_ = 0, size_ = 0;
};

struct Row {
    Figure figure;
    Place place;
    RowText stem;
    Quantity quantity;
    Precision precision;
    bool pair;   // a [low, high] pair: two CSV columns, _low and _high
    bool input;  // also read from a scenario file
    RowText meaning;
    RowText null;  // what a null means; "" for a figure never null
};

// Every row, in the reports' order within each place.
std::span<const Row> rows();
const Row& row(Figure figure);

// The units of the reports: lengths, heights and speeds in the laws' own
// (miles, feet, mph) or metric (km, m, km/h), and rates and doses in
// roentgens and rad or in grays.
struct Units {
    enum class System : std::uint8_t { Us, Metric } system = System::Us;
    enum class Dose : std::uint8_t { Rad, Gray } dose = Dose::Rad;
    bool operator==(const Units&) const = default;
};
// Every unit system, the US one first.
inline constexpr Units kEveryUnits[] = {
    {Units::System::Us, Units::Dose::Rad},
    {Units::System::Us, Units::Dose::Gray},
    {Units::System::Metric, Units::Dose::Rad},
    {Units::System::Metric, Units::Dose::Gray},
};

// What a value in the laws' units (miles, feet, mph, R/hr, rad) is
// multiplied by in the units asked for: exact factors (1 mi = 1.609344 km,
// 1 ft = 0.3048 m, 1 mi2 = 1.609344^2 km2), and 1 R taken as 1 rad = 0.01 Gy, the manual's
// approximation for gamma rays in tissue. 1 for every other quantity.
double factor(Quantity quantity, Units units);
// The same in extended precision, from the exact decimals.
long double exactFactor(Quantity quantity, Units units);

// A value given in `units` (an option's or a key's decimal, read in
// extended precision) in the laws' units: divided by the factor and rounded
// once to double, so that every double of the laws is the reading of some
// decimal.
double inLawUnits(long double given, Quantity quantity, Units units);
// The shortest decimal, in `units`, whose reading in the laws' units is the
// value: how a value given is written back (point_downwind_km,
// dose_limit_gy), so that it reads back to the very value. A whole number
// gets ".0", as every figure.
std::string givenText(double lawValue, Quantity quantity, Units units);

// The unit word a key ends with ("miles", "r_per_hr"); "" for none.
std::string_view unitSuffix(Quantity quantity, Units units = {});
// The unit as a text page writes it after a figure or under a heading
// ("mi", "ft", "mph", "mi2", "R/HR", "rad"; "km", "m", "km/h", "km2", "Gy/h",
// "Gy"); "" for none.
std::string_view unitText(Quantity quantity, Units units = {});
// The figure's key in its place: "downwind_miles", "tip_arrival_h".
// Every key is written out when the program is compiled: the views stay
// valid for the whole run.
std::string_view key(Figure figure, Units units = {});
// Its key in a scenario file and a CSV header's name for a figure of the
// point: "point_downwind_miles"; the key itself elsewhere.
std::string_view inputKey(Figure figure, Units units = {});
// Its key quoted, with a colon, as its JSON member starts:
// "\"downwind_miles\":", or with a space after the colon when spaced.
std::string_view jsonMember(Figure figure, Units units, bool spaced);

}  // namespace kestravo::catalogue
