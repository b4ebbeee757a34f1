/*
 * Builds the map document as one string of GeoJSON, feature by feature. Ground zero is written
 * first without a leading comma; the contours, the isochrones and the optional point follow, each
 * beginning with its own comma and line break. A contour is outlined on the plane, placed on the
 * map around ground zero as rings of longitude and latitude, and then wrapped in the geometry that
 * its number of rings calls for. Isochrones take the same road as lines.
 */
#include "report/PlumeGeoJson.h"

#include <cstddef>

#include "report/Figures.h"
#include "report/Json.h"
#include "plume/FalloutPlace.h"
#include "plume/Sphere.h"

namespace kestravo {

namespace {

// GeoJSON puts longitude before latitude, the reverse of the usual spoken order.
std::string position(const plume::LonLat& p) {
    return "[" + json::number(p.lon) + "," + json::number(p.lat) + "]";
}

std::string ringText(const plume::Ring& ring) {
    std::string out = "[";
    for (std::size_t i = 0; i < ring.size(); ++i) {
        if (i > 0) out += ",";
        out += position(ring[i]);
    }
    return out + "]";
}

// One ring is a Polygon; a contour cut along the antimeridian is a
// MultiPolygon of its pieces.
std::string geometry(const std::vector<plume::Ring>& rings) {
    if (rings.size() == 1) return "{\"type\":\"Polygon\",\"coordinates\":[" + ringText(rings.front()) + "]}";
    // No rings at all also comes here and gives a MultiPolygon with an empty coordinates array, so
    // the feature keeps its properties.
    std::string out = "{\"type\":\"MultiPolygon\",\"coordinates\":[";
    for (std::size_t i = 0; i < rings.size(); ++i) {
        if (i > 0) out += ",";
        // The extra brackets make each ring a polygon of its own; without them the later rings
        // would be read as holes in the first.
        out += "[" + ringText(rings[i]) + "]";
    }
    return out + "]}";
}

// The arrival isochrones as lines; one cut at the antimeridian is a
// MultiLineString of its pieces.
std::string isochroneFeatures(const Scenario& scenario, const EffectsResult& effects, const GroundZero& gz) {
    std::string out;
    for (const plume::Isochrone& iso : plume::arrivalIsochrones(effects, scenario.windMph)) {
        const auto lines = plume::mapLines(iso.points, gz);
        // An isochrone with nothing to draw is left out whole; since each feature brings its own
        // comma, the list stays well formed.
        if (lines.empty()) continue;
        std::string coordinates;
        for (const auto& line : lines) coordinates += (coordinates.empty() ? "" : ",") + ringText(line);
        const bool one = lines.size() == 1;
        out += ",\n{\"type\":\"Feature\",\"properties\":{\"name\":" +
               json::string("arrival " + json::number(iso.hours) + " h") +
               ",\"arrival_h\":" + json::number(iso.hours) +
               ",\"radius_miles\":" + json::number(iso.radiusMiles) +
               ",\"stroke\":\"#08519c\",\"stroke-width\":1},\"geometry\":{\"type\":\"" +
               (one ? "LineString" : "MultiLineString") +
               "\",\"coordinates\":" + (one ? coordinates : "[" + coordinates + "]") + "}}";
    }
    return out;
}

}  // namespace

std::string plumeGeoJson(const Scenario& scenario, const EffectsResult& effects, const GroundZero& groundZero,
                         const std::optional<PointMark>& point) {
    std::string out = "{\"type\":\"FeatureCollection\",\"features\":[\n";
    out += "{\"type\":\"Feature\",\"properties\":{\"name\":\"ground zero\",\"yield_kt\":" +
           json::number(scenario.yieldKt) + ",\"windspeed_mph\":" + json::number(scenario.windMph) +
           ",\"bearing_deg\":" + json::number(groundZero.bearingDeg) +
           "},\"geometry\":{\"type\":\"Point\",\"coordinates\":" +
           position({groundZero.longitudeDeg, groundZero.latitudeDeg}) + "}}";
    // The outermost contour first, so that map tools, which draw features in
    // order, leave every inner one visible on top.
    for (int i = kContourCount - 1; i >= 0; --i) {
        const FalloutContour& contour = effects.falloutContours[std::size_t(i)];
        const auto rings =
            plume::mapRings(plume::contourOutline(contour, plume::mapLimitMiles()), groundZero);
        out += ",\n{\"type\":\"Feature\",\"properties\":{\"name\":" + json::string(plume::contourName(i)) +
               ",\"dose_rate_r_per_hr\":" + std::to_string(kContourRates[i]);
        for (const NamedFigure& f : contourFigures(contour))
            out += "," + json::string(f.name) + ":" + json::number(f.value);
        out += ",\"fill\":" + json::string(plume::kContourFills[i]) +
               ",\"fill-opacity\":0.6,\"stroke\":\"#333333\",\"stroke-width\":1},\"geometry\":" +
               geometry(rings) + "}";
    }
    out += isochroneFeatures(scenario, effects, groundZero);
    if (point) {
        // A mark that carries its own map position is drawn just there; only one without it is
        // worked out from its place on the plane.
        const plume::LonLat at = point->at ? *point->at : plume::mapPoint(point->place.plane(), groundZero);
        // The properties go in as they are, so they must already be a complete JSON object.
        out += ",\n{\"type\":\"Feature\",\"properties\":" + point->properties +
               ",\"geometry\":{\"type\":\"Point\",\"coordinates\":" + position(at) + "}}";
    }
    out += "\n]}\n";
    return out;
}

}  // namespace kestravo
