/*
 * Writes the fallout plume as compact GeoJSON text by appending strings. plumeGeoJson has plumeMap
 * work out the geometry once, then takes the shapes from that map and the contours' figures from
 * the effects, paired by contour index. Small helpers turn positions, rings and lines into
 * coordinate text, and the features follow in a fixed order: ground zero, contours, isochrones,
 * then the point if there is one. Separators depend on that order, since ground zero opens the
 * array and later features bring their own leading comma.
 */
#include "formats/PlumeGeoJson.h"

#include <cstddef>

#include "plume/Outline.h"
#include "formats/Figures.h"
#include "formats/Json.h"
#include "formats/Provenance.h"

namespace kestravo {

namespace {

// Longitude comes first, as GeoJSON orders it. Both are text already and go in unchanged, so their
// decimals are settled before this point.
std::string position(const MapPosition& p) { return "[" + p.lon + "," + p.lat + "]"; }

// A figure that GIS readers take for a real number in every run: a whole
// number with ".0", so that a field's type does not hang on its value.
std::string real(double value) {
    std::string out;
    json::appendNumber(out, value);
    return out;
}

// Serves isochrone lines as well as rings, so it doesn't close anything: a ring must arrive with
// its first position repeated at the end. An empty list gives "[]".
std::string ringText(const std::vector<MapPosition>& ring) {
    std::string out = "[";
    for (std::size_t i = 0; i < ring.size(); ++i) {
        if (i > 0) out += ",";
        out += position(ring[i]);
    }
    return out + "]";
}

// One ring is a Polygon; a contour cut along the antimeridian is a
// MultiPolygon of its pieces (of none, when the map cannot hold it).
std::string geometry(const std::vector<MapRing>& rings) {
    if (rings.size() == 1) return "{\"type\":\"Polygon\",\"coordinates\":[" + ringText(rings.front()) + "]}";
    std::string out = "{\"type\":\"MultiPolygon\",\"coordinates\":[";
    for (std::size_t i = 0; i < rings.size(); ++i) {
        if (i > 0) out += ",";
        // The extra brackets make each piece a polygon of its own with a single outer ring;
        // without them the pieces would be read as rings of one polygon, the later ones as holes.
        out += "[" + ringText(rings[i]) + "]";
    }
    return out + "]}";
}

// An arrival isochrone as a line; one cut at the antimeridian is a
// MultiLineString of its pieces.
std::string isochroneFeature(const MapIsochrone& iso, UtcMilliseconds burstTime, catalogue::Units units) {
    const catalogue::Quantity length = catalogue::Quantity::Length;
    std::string coordinates;
    // ringText gives at least "[]", so the text is empty only before the first line. Two lines A
    // and B become "A,B", wrapped below as "[A,B]"; a single line A stands bare as the
    // LineString's coordinates.
    for (const MapLine& line : iso.lines) coordinates += (coordinates.empty() ? "" : ",") + ringText(line);
    const bool one = iso.lines.size() == 1;
    return ",\n{\"type\":\"Feature\",\"properties\":{\"kind\":\"isochrone\",\"name\":" +
           json::string("arrival " + json::number(iso.hours) + " h") + ",\"arrival_h\":" + real(iso.hours) +
           ",\"arrival_time\":" + json::string(isoTime(hoursAfter(burstTime, iso.hours))) + ",\"radius_" +
           std::string(catalogue::unitSuffix(length, units)) +
           "\":" + real(iso.radiusMiles * catalogue::factor(length, units)) +
           ",\"stroke\":" + json::string(kIsochroneStroke) +
           ",\"stroke-width\":1},\"geometry\":{\"type\":\"" + (one ? "LineString" : "MultiLineString") +
           "\",\"coordinates\":" + (one ? coordinates : "[" + coordinates + "]") + "}}";
}

// The point with its figures, "kind" first, each a scalar.
std::string pointFeature(const MapPoint& point) {
    std::string out = ",\n{\"type\":\"Feature\",\"properties\":{\"kind\":\"point\"";
    // The value goes in unquoted, so it must already be valid JSON; only the key is quoted here.
    for (const FlatField& f : point.fields) out += "," + json::string(f.key) + ":" + f.value;
    return out + "},\"geometry\":{\"type\":\"Point\",\"coordinates\":" + position(point.at) + "}}";
}

}  // namespace

std::string plumeGeoJson(const Scenario& scenario, const EffectsResult& effects, const GroundZero& groundZero,
                         const std::optional<PointMark>& point, int decimals, UtcMilliseconds burstTime,
                         const Caveats& caveats, catalogue::Units units, double rateFactor) {
    using catalogue::Figure;
    // The number of decimals goes only to the map, so it shapes coordinates and leaves the
    // properties alone.
    const PlumeMap map = plumeMap(scenario, effects, groundZero, decimals, point);
    std::string out = "{\"type\":\"FeatureCollection\",\"features\":[\n";
    // Written unconditionally and without a leading comma, so the array is valid even when no
    // other feature follows.
    out +=
        "{\"type\":\"Feature\",\"properties\":{\"kind\":\"ground_zero\",\"name\":\"ground "
        "zero\",\"yield_kt\":" +
        json::number(scenario.yieldKt) + "," + json::string(catalogue::key(Figure::Windspeed, units)) + ":" +
        givenNumber(Figure::Windspeed, scenario.windMph, units) +
        ",\"bearing_deg\":" + real(groundZero.bearingDeg) +
        ",\"burst_time\":" + json::string(isoTime(burstTime)) +
        "},\"geometry\":{\"type\":\"Point\",\"coordinates\":" + position(map.groundZero) + "}}";
    for (const MapContour& contour : map.contours) {
        // Figures, fills and names are looked up by the contour's own index, not by its place in
        // the map's list, so a list that skips a contour still pairs correctly.
        const int i = contour.index;
        out += ",\n{\"type\":\"Feature\",\"properties\":{\"kind\":\"contour\",\"name\":" +
               json::string(contourMapName(i, rateFactor, units)) + "," +
               json::string(catalogue::key(Figure::ContourDoseRate, units)) + ":" + contourRateText(i, units);
        // The rate above takes no factor; a factor other than exactly 1 adds the scaled rate
        // beside it under its own key. With 1 the member is absent, not null.
        if (rateFactor != 1)
            out += "," + json::string(scaledRateKey(units)) + ":" + scaledRateText(i, rateFactor, units);
        for (const NamedFigure& f : contourFigures(effects.falloutContours[std::size_t(i)], units))
            out += "," + json::string(f.name) + ":" + json::number(f.value);
        // The area is narrowed to float before conversion, which limits it to about seven
        // significant digits.
        const auto area = [&](Figure figure, double squareMiles) {
            return json::number(inUnits(figure, float(squareMiles), units));
        };
        // A contour without a map area keeps the key with null, so the contours share the same
        // area members.
        out +=
            "," + json::string(catalogue::key(Figure::ContourArea, units)) + ":" +
            area(Figure::ContourArea, contour.areaSquareMiles) + "," +
            json::string(catalogue::key(Figure::ContourMapArea, units)) + ":" +
            (contour.mapAreaSquareMiles ? area(Figure::ContourMapArea, *contour.mapAreaSquareMiles) : "null");
        out += ",\"fill\":" + json::string(plume::kContourFills[i]) +
               ",\"fill-opacity\":" + json::number(kContourFillOpacity) +
               ",\"stroke\":" + json::string(kContourStroke) +
               ",\"stroke-width\":" + std::to_string(kContourStrokeWidth) +
               "},\"geometry\":" + geometry(contour.rings) + "}";
    }
    for (const MapIsochrone& iso : map.isochrones) out += isochroneFeature(iso, burstTime, units);
    if (map.point) out += pointFeature(*map.point);
    // The provenance, a foreign member of the collection (RFC 7946 section 6.1).
    out += "\n],\"kestravo\":";
    // The key before this ends in a colon, so the call has to append exactly one JSON value before
    // the closing brace.
    appendProvenanceJson(out, caveats, {",", ":", units});
    out += "}\n";
    return out;
}

}  // namespace kestravo
