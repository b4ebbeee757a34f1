// The names the reports, the map and the drawing give the figures of a
// contour, so that the JSON, the CSV columns, the map's properties and the
// drawing's data attributes agree.
#pragma once

#include <algorithm>
#include <array>
#include <charconv>
#include <string>
#include <string_view>

#include "model/Effects.h"
#include "formats/Json.h"
#include "request/Catalogue.h"

namespace kestravo {

// A figure computed in single precision, named by its key.
struct NamedFigure {
    std::string_view name;
    float value = 0;
    catalogue::Figure figure{};
};

// A single-precision figure in the units asked for: converted once, from
// the value computed, and kept a single.
inline float inUnits(catalogue::Figure figure, float value, catalogue::Units units) {
    const double f = catalogue::factor(catalogue::row(figure).quantity, units);
    return f == 1 ? value : float(double(value) * f);
}

// A single given (the windspeed) in the units asked for, as JSON writes it:
// with a factor, the shortest decimal of its value times the factor that a
// scenario file's key reads back, converted once in double precision, to
// the very single (a single's own text in km/h would not always: near
// 30 mph two mph singles share one km/h single).
inline std::string givenNumber(catalogue::Figure figure, float value, catalogue::Units units) {
    const double f = catalogue::factor(catalogue::row(figure).quantity, units);
    if (f == 1) return json::number(value);
    const double converted = double(value) * f;
    std::string out;
    for (int digits = 1; digits < 17; ++digits) {
        char text[32];
        const auto written =
            std::to_chars(text, text + sizeof text, converted, std::chars_format::general, digits);
        double back = 0;
        std::from_chars(text, written.ptr, back);
        if (float(back / f) != value) continue;
        json::appendNumber(out, back);
        return out;
    }
    json::appendNumber(out, converted);
    return out;
}

inline NamedFigure named(catalogue::Figure figure, float value, catalogue::Units units = {}) {
    return {catalogue::key(figure, units), inUnits(figure, value, units), figure};
}

// The figures of one contour, in the order every report writes them, in
// the units asked for.
inline std::array<NamedFigure, 3> contourFigures(const FalloutContour& c, catalogue::Units units = {}) {
    using catalogue::Figure;
    return {{
        named(Figure::ContourDownwind, c.downwindMiles, units),
        named(Figure::ContourWidth, c.widthMiles, units),
        named(Figure::ContourGzWidth, c.gzWidthMiles, units),
    }};
}

// The figures after the contours and the prompt doses, in the reports' order.
inline std::array<NamedFigure, 14> scalarsOf(const EffectsResult& r, const CraterFigures& crater) {
    return {{
        named(catalogue::Figure::FireballRadius, r.fireballRadiusFt),
        named(catalogue::Figure::CasualtyRadius, r.casualtyRadiusMiles),
        named(catalogue::Figure::NoLocalFalloutHeight, r.noLocalFalloutHeightFt),
        named(catalogue::Figure::BreakawayRadiusAir, r.breakawayRadiusAirFt),
        named(catalogue::Figure::BreakawayRadiusSurface, r.breakawayRadiusSurfaceFt),
        named(catalogue::Figure::OnePsi, r.onePsiMiles),
        named(catalogue::Figure::WindAtOneMile, r.windAtOneMileMph),
        named(catalogue::Figure::SecondDegreeBurn, r.secondDegreeBurnMiles),
        named(catalogue::Figure::CloudTop, r.cloudTopFt),
        named(catalogue::Figure::CloudBottom, r.cloudBottomFt),
        named(catalogue::Figure::CloudRadius, r.cloudRadiusFt),
        named(catalogue::Figure::CraterDiameter, crater.diameterFt),
        named(catalogue::Figure::CraterDepth, crater.depthFt),
        named(catalogue::Figure::ContainmentDepth, crater.containmentDepthFt),
    }};
}

// A contour's H+1 rate as the maps write it: the whole roentgens per hour,
// or the grays' figure.
inline std::string contourRateText(int contour, catalogue::Units units) {
    const int rate = kContourRates[std::size_t(contour)];
    if (units.dose == catalogue::Units::Dose::Rad) return std::to_string(rate);
    std::string out;
    json::appendNumber(out, inUnits(catalogue::Figure::ContourDoseRate, float(rate), units));
    return out;
}

// What a contour's H+1 rate is with the fallout options' F * T taken off,
// named beside the pattern's own ("scaled_rate_r_per_hr"); written only when
// the factor is not 1.
inline std::string scaledRateKey(catalogue::Units units) {
    return "scaled_" +
           std::string(
               catalogue::key(catalogue::Figure::ContourDoseRate, units).substr(std::string("dose_").size()));
}
inline std::string scaledRateText(int contour, double rateFactor, catalogue::Units units) {
    std::string out;
    json::appendNumber(out, inUnits(catalogue::Figure::ContourDoseRate,
                                    kContourRates[std::size_t(contour)] * rateFactor, units));
    return out;
}

// A figure's name as an XML attribute writes it: hyphens for underscores
// (gz_width_miles is data-gz-width-miles).
inline std::string hyphenated(std::string_view name) {
    std::string out(name);
    std::replace(out.begin(), out.end(), '_', '-');
    return out;
}

}  // namespace kestravo
