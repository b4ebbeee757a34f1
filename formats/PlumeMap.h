// The plume as the map formats write it (GeoJSON, KML): ground zero, the
// eight contours, outermost first, each with its style and its rings on the
// map, the arrival isochrones and the point of the fallout options when
// given; every coordinate already rounded to the decimals asked for.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/Effects.h"
#include "plume/Layout.h"
#include "plume/Sphere.h"
#include "formats/FalloutReport.h"
#include "request/CommandLine.h"

namespace kestravo {

// A position written with the map's decimals: "-73.99", "180".
struct MapPosition {
    std::string lon, lat;
    bool operator==(const MapPosition&) const = default;
};
// A closed ring (the first position repeated at the end), counter-clockwise.
using MapRing = std::vector<MapPosition>;
using MapLine = std::vector<MapPosition>;

// The style every map format gives the contours.
inline constexpr double kContourFillOpacity = 0.6;
inline constexpr const char* kContourStroke = "#333333";
inline constexpr int kContourStrokeWidth = 1;
inline constexpr const char* kIsochroneStroke = "#08519c";

struct MapContour {
    int index = 0;               // into kContourRates and the effects' contours
    std::vector<MapRing> rings;  // none when the flat map cannot hold it
    double areaSquareMiles = 0;  // the ground it covers on the plane
    // The ground its rings cover on WGS84, before the rounding; none when
    // too small for the map to measure, or when it has no ring.
    std::optional<double> mapAreaSquareMiles;
};

// An arrival isochrone: its arc inside the 1 R/HR contour, cut at the
// antimeridian into lines that end at exactly 180 or -180.
struct MapIsochrone {
    double hours = 0;
    double radiusMiles = 0;
    std::vector<MapLine> lines;
};

struct MapPoint {
    MapPosition at;
    std::string properties;         // its figures, the JSON object of the report's "point"
    std::vector<FlatField> fields;  // the same, flat
};

struct PlumeMap {
    MapPosition groundZero;
    std::vector<MapContour> contours;  // outermost first, so that inner ones are drawn on top
    std::vector<MapIsochrone> isochrones;
    std::optional<MapPoint> point;
};

// A coordinate rounded to `decimals` places and written without trailing
// zeros ("12.5", "-180", "0"), whatever the locale.
std::string mapCoordinate(double degrees, int decimals);

// The map's contours: rings from plume::mapRings with each position rounded
// to the decimals. What the rounding folds flat is left out (a position on
// the one before it or in a line with its neighbours: a tip thinner than
// the grid), and a ring left with fewer than three positions is dropped.
// The plume's title ("20 kilotons with a windspeed of 15 miles per hour"),
// its windspeed in the units asked for ("... of 24.14016 km/h").
std::string plumeTitleIn(const Scenario& scenario, const EffectsResult& effects, catalogue::Units units);

// The words of the drawing in the units asked for: its lengths, and its
// rates in R/HR or in Gy/h with what the conversion takes 1 R for.
plume::PictureUnits pictureUnits(catalogue::Units units);

// A contour's name on the maps, in the drawing's words for its label:
// "300 R/HR"; with the fallout options' F * T the scaled rate first and the
// pattern's beside it ("150 R/HR (pattern 300)"), in the dose unit asked for
// ("0.01 Gy/h", "1.5 Gy/h (pattern 3)").
std::string contourMapName(int contour, double rateFactor, catalogue::Units units);

PlumeMap plumeMap(const Scenario& scenario, const EffectsResult& effects, const GroundZero& groundZero,
                  int decimals, const std::optional<PointMark>& point = std::nullopt);

}  // namespace kestravo
