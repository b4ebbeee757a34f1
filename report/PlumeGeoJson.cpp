#include "report/PlumeGeoJson.h"

#include <cstddef>

#include "report/Figures.h"
#include "report/Json.h"
#include "plume/Sphere.h"

namespace kestravo {

namespace {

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
    std::string out = "{\"type\":\"MultiPolygon\",\"coordinates\":[";
    for (std::size_t i = 0; i < rings.size(); ++i) {
        if (i > 0) out += ",";
        out += "[" + ringText(rings[i]) + "]";
    }
    return out + "]}";
}

}  // namespace

std::string plumeGeoJson(const Scenario& scenario, const EffectsResult& effects,
                         const GroundZero& groundZero) {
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
    out += "\n]}\n";
    return out;
}

}  // namespace kestravo
