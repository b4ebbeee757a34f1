// The plain-text page "Fallout over time" of one scenario, within 80
// columns: the place asked about first, as a short block with its best
// estimate beside its band and its decay table; then the contours' tips in
// tables that fit, outdoors and in the shelter; then the marks' meanings
// and the sources, wrapped. A figure made from an open end of a band is
// said as the bound it is, a dose counted from 0.5 h says so, and a time
// past the laws' 5000 hours is marked.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "assess/Answer.h"
#include "request/Catalogue.h"

namespace kestravo {

inline constexpr std::size_t kFalloutPageColumns = 80;

// areaSquareMiles: the ground each contour covers, in the effects' order.
// Distances, areas, rates and doses in `units`; times in hours.
std::string falloutPage(const FalloutRequest& request, const Scenario& scenario, const EffectsResult& effects,
                        const FalloutAnswer& answer, const std::array<float, kContourCount>& areaSquareMiles,
                        catalogue::Units units = {});

// The point's figures in words, a row each, as the page says them: the
// label (indented by two blanks, the shelter's by four), the best estimate's
// words, and the band's range beside it ("" outside the band and for rows
// without one). The first two rows are the H+1 rate and the arrival, then
// the figures asked for, outdoors and then in the shelter's class.
struct FalloutRow {
    std::string label, estimate, band;
};
// Rates and doses in the dose unit of `units` (R/HR and rad, or Gy/h and Gy).
std::vector<FalloutRow> pointRows(const FalloutRequest& request, const PointAnswer& point,
                                  catalogue::Units units = {});

// A rate in words as the page says it, in the dose unit of `units`:
// "435 R/HR", "above 1306 R/HR", "4.35 Gy/h"; a reading before the fallout
// has come is "not yet arrived".
std::string rateWords(const fallout::Bounded& rate, catalogue::Units units = {});
std::string rateWords(const fallout::RateReading& reading, catalogue::Units units = {});

// A length in words in the units of `units`: "30 miles", "1 mile", "48.3 km".
std::string lengthWords(double miles, catalogue::Units units = {});
// Where a point lies, in words: "30 miles downwind and 2 miles right of the
// axis".
std::string placeWords(const plume::PlumePoint& point, catalogue::Units units = {});

// A figure as the fallout texts write it: three significant digits, whole
// numbers from 1000 on, an exponent only below 0.001.
std::string falloutFigureText(double v);

// "20 kilotons", "1.5 megatons": the yield as the screens display it.
std::string yieldWords(const EffectsResult& effects);
// "15 mph", "24.14016 km/h": the windspeed in the units asked for.
std::string windspeedWords(const Scenario& scenario, catalogue::Units units);
// The words of `text` in lines within kFalloutPageColumns, the first
// indented by `first` blanks, the others by `indent`.
std::string pageWrapped(std::string_view text, std::size_t indent = 0, std::size_t first = 0);
// Rows of cells in columns two blanks apart, each line's trailing blanks
// cut: a column whose letter in `align` is 'l' to the left, the others
// (those past its end too) to the right.
std::string pageColumns(const std::vector<std::vector<std::string>>& rows, std::string_view align);

}  // namespace kestravo
