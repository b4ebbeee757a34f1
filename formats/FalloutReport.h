// The fallout figures of an answer over time, place and shelter, as the
// command line's reports write them: members of the JSON object and of each
// contour, and CSV columns (formats/FalloutPage.h writes the text page).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "assess/Answer.h"
#include "request/Catalogue.h"
#include "model/Effects.h"
#include "model/Scenario.h"

namespace kestravo {

namespace fallout_figures {

using Number = std::optional<double>;  // none: written as null
using Pair = std::array<Number, 2>;    // [low, high]
using catalogue::Figure;

// A member is a figure, a [low, high] pair, a word, or a yes/no mark; its
// key, its unit and its precision are its figure's in the catalogue.
struct Member {
    Figure figure;
    std::variant<Number, Pair, std::string_view, bool> value;
    bool extrapolated = false;  // a time past the laws' 5000 hours
};

}  // namespace fallout_figures

// The members of an answer's fallout figures, those its question asks for.
// The words point into the answer, which must outlive them.
struct FalloutFigures {
    using Member = fallout_figures::Member;
    // fission_fraction, terrain_factor, the options' values; and ground
    // zero and the wind's bearing when the point is given on the map, so
    // that with the point's latitude and longitude they read back as the
    // place it was given by.
    std::vector<Member> top;
    std::vector<Member> shelter;                          // name and transmission, when a shelter is given
    std::array<std::vector<Member>, kContourCount> tips;  // at each contour's downwind tip
    std::vector<Member> point;                            // when a point is given
};

// The members into `into`, whose lists are reused; `groundZero` is the
// question's, around which a point given on the map lies.
void falloutFigures(const FalloutRequest& request, const FalloutAnswer& answer, FalloutFigures& into,
                    const GroundZero* groundZero = nullptr);
FalloutFigures falloutFigures(const FalloutRequest& request, const FalloutAnswer& answer,
                              const GroundZero* groundZero = nullptr);

// How a JSON object's members are separated: ", " and ": " in the pretty
// layout, "," and ":" on one line.
// And the units the figures are written in.
struct JsonMarks {
    std::string_view comma = ", ", colon = ": ";
    catalogue::Units units{};
};

// A figure's key as its JSON member starts: "\"downwind_miles\":", with
// the layout's colon.
std::string_view jsonKey(catalogue::Figure figure, JsonMarks marks);

// The members after the contour's own figures: ", \"tip_arrival_h\": 0.1, ...".
void appendJsonTipMembers(std::string& out, const FalloutFigures& figures, int contour, JsonMarks marks = {});
// The members after the scenario's other figures, each preceded by
// `separator` (",\n" and an indent, or ",").
void appendJsonTopMembers(std::string& out, const FalloutFigures& figures, std::string_view separator,
                          JsonMarks marks = {});
// The CSV columns' names, and one row's cells, each preceded by a comma.
std::string csvNames(const FalloutFigures& figures, catalogue::Units units = {});
void appendCsvCells(std::string& out, const FalloutFigures& figures, catalogue::Units units = {});

// One property of a map feature, flat for GIS: its key and its value as
// JSON writes it ("null" for none).
struct FlatField {
    std::string key, value;
    std::string label;  // what it is, in words ("the stay's end", "..., low")
    std::string none;   // what its null means; "" for a figure never null
};
// The members flat: each a scalar, a pair as two fields named `_low` and
// `_high`, as the CSV names its columns.
std::vector<FlatField> flatFields(const std::vector<fallout_figures::Member>& members,
                                  catalogue::Units units = {}, std::string_view prefix = {});

// The point of the fallout options on the drawing and the map: its place
// and its figures, the JSON object of the report's "point" and flat; the
// flat ones led by what they were computed for (the time, stay, limit,
// shelter, fission fraction and terrain factor), named as the CSV names them.
struct PointMark {
    plume::PlumePoint place;
    std::optional<plume::LonLat> at;  // given on the map
    std::string properties;           // "{...}"
    std::vector<FlatField> fields;
};
// Its figures in the units given.
std::optional<PointMark> pointMark(const FalloutRequest& request, const FalloutFigures& figures,
                                   catalogue::Units units = {});
// Where a point lies in the plume's frame, for the drawing to take it in.
inline std::optional<plume::PlanePoint> marked(const std::optional<PointMark>& point) {
    if (!point) return std::nullopt;
    return point->place.plane();
}

}  // namespace kestravo
