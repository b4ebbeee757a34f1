/*
 * Puts contours, isochrones and the point on a fixed decimal grid and writes their coordinates as
 * text. Positions are held as integers until the last step, so that comparing two of them is
 * exact. Contour rings lose their closing position in gridRings(), are cleaned and split as open
 * rings by simpleRings(), and are closed again in plumeMap(). The remaining functions word the
 * title, labels and units for the formats that draw the plume.
 */
#include "formats/PlumeMap.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "formats/Figures.h"
#include "plume/Area.h"
#include "plume/FalloutPlace.h"
#include "plume/Layout.h"
#include "plume/Outline.h"

namespace kestravo {

namespace {

// Coordinates on the grid of the map's decimals, as whole multiples of
// 10^-decimals: 180 degrees at 15 decimals is 1.8e17, well within 64 bits.
struct GridPoint {
    long long lon = 0, lat = 0;
    bool operator==(const GridPoint&) const = default;
};

long long scaleOf(int decimals) {
    long long scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    return scale;
}

long long onGrid(double degrees, long long scale) { return std::llround(degrees * double(scale)); }

// Integer arithmetic keeps the locale and floating-point noise out of the text. With 4 decimals,
// -739900 splits into 73 and 9900 and becomes -73.99 once the trailing zeros go; a remainder of 5
// is first padded to 0005. The magnitude is unsigned because negating the lowest signed value
// would overflow.
std::string gridText(long long units, int decimals) {
    const long long scale = scaleOf(decimals);
    const unsigned long long magnitude = units < 0 ? 0ULL - static_cast<unsigned long long>(units) : units;
    std::string text = (units < 0 ? "-" : "") + std::to_string(magnitude / scale);
    // This has to return before the padding: the remainder is "0", one character long, and zero
    // decimals minus one would wrap around.
    if (decimals == 0) return text;
    std::string fraction = std::to_string(magnitude % scale);
    fraction.insert(0, std::size_t(decimals) - fraction.size(), '0');
    // For a remainder of zeros alone the search gives npos, and npos + 1 is 0, so the whole
    // fraction is erased and no decimal point follows.
    fraction.erase(fraction.find_last_not_of('0') + 1);
    if (!fraction.empty()) text += "." + fraction;
    return text;
}

// Whether b lies on the line through a and c: a point of a straight run, or
// the end of a spike that the rounding folded flat.
bool inLine(const GridPoint& a, const GridPoint& b, const GridPoint& c) {
    // The cross product of the steps a to b and b to c is zero when they are parallel, whether
    // they run on or turn straight back, so spikes are caught too.
    const double cross =
        double(b.lon - a.lon) * double(c.lat - b.lat) - double(b.lat - a.lat) * double(c.lon - b.lon);
    return cross == 0;
}

// Drops the positions that the rounding folds flat: those on the position
// before, and those in a line with their neighbours (a straight run, or a
// tip thinner than the grid).
void dropFlat(std::vector<GridPoint>& points) {
    bool dropped = true;
    // Dropping one position can bring its neighbours into line, so passes repeat until one drops
    // nothing. Each position is tested against the last one kept, not the last one seen, and the
    // ring wraps round at both ends.
    while (dropped && points.size() >= 3) {
        dropped = false;
        std::vector<GridPoint> kept;
        const std::size_t n = points.size();
        for (std::size_t i = 0; i < n; ++i) {
            const GridPoint& before = kept.empty() ? points[n - 1] : kept.back();
            if (points[i] == before || inLine(before, points[i], points[(i + 1) % n])) {
                dropped = true;
                continue;
            }
            kept.push_back(points[i]);
        }
        points = std::move(kept);
    }
    if (points.size() < 3) points.clear();
}

// Twice the signed area: positive when counter-clockwise.
double area2(const std::vector<GridPoint>& ring) {
    double sum = 0;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const GridPoint& a = ring[i];
        const GridPoint& b = ring[(i + 1) % ring.size()];
        // Measuring from the first position keeps the products small, which saves precision that
        // large grid values would cost in a double.
        sum += double(a.lon - ring[0].lon) * double(b.lat - ring[0].lat) -
               double(b.lon - ring[0].lon) * double(a.lat - ring[0].lat);
    }
    return sum;
}

// An open ring on the grid as simple counter-clockwise rings: flattened
// parts dropped, and a ring that meets itself at a position (a neck
// thinner than the grid) split there into the loops on either side.
void simpleRings(std::vector<GridPoint> points, std::vector<std::vector<GridPoint>>& out) {
    dropFlat(points);
    // Two equal positions, found by sorting the positions' indices.
    std::vector<std::size_t> order(points.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    const auto before = [&](std::size_t a, std::size_t b) {
        const GridPoint &p = points[a], &q = points[b];
        return p.lon != q.lon ? p.lon < q.lon : p.lat != q.lat ? p.lat < q.lat : a < b;
    };
    // Equal positions end up side by side, and the index as tie-break puts the earlier one first,
    // so the range cut out below runs forwards.
    std::sort(order.begin(), order.end(), before);
    for (std::size_t k = 0; k + 1 < order.size(); ++k) {
        if (!(points[order[k]] == points[order[k + 1]])) continue;
        const auto from = points.begin() + std::ptrdiff_t(order[k]);
        const auto to = points.begin() + std::ptrdiff_t(order[k + 1]);
        // The loop takes the first twin and the rest keeps the second: A B C D B E splits into B C
        // D and A B E. Both parts are shorter than the ring, so the recursion ends, and each is
        // flattened again because the cut gives positions new neighbours.
        std::vector<GridPoint> loop(from, to);
        points.erase(from, to);
        simpleRings(std::move(loop), out);
        simpleRings(std::move(points), out);
        return;
    }
    // A loop that runs clockwise has a negative area and is dropped, as is one that encloses
    // nothing.
    if (points.size() >= 3 && area2(points) > 0) out.push_back(std::move(points));
}

std::vector<std::vector<GridPoint>> gridRings(const plume::Ring& ring, long long scale) {
    std::vector<GridPoint> points;
    for (std::size_t i = 0; i + 1 < ring.size(); ++i)  // the closing position repeats the first
        points.push_back({onGrid(ring[i].lon, scale), onGrid(ring[i].lat, scale)});
    std::vector<std::vector<GridPoint>> out;
    simpleRings(std::move(points), out);
    return out;
}

MapPosition position(const GridPoint& p, int decimals) {
    return {gridText(p.lon, decimals), gridText(p.lat, decimals)};
}

}  // namespace

std::string mapCoordinate(double degrees, int decimals) {
    return gridText(onGrid(degrees, scaleOf(decimals)), decimals);
}

PlumeMap plumeMap(const Scenario& scenario, const EffectsResult& effects, const GroundZero& groundZero,
                  int decimals, const std::optional<PointMark>& point) {
    PlumeMap map;
    const long long scale = scaleOf(decimals);
    map.groundZero = {mapCoordinate(groundZero.longitudeDeg, decimals),
                      mapCoordinate(groundZero.latitudeDeg, decimals)};
    for (int i = kContourCount - 1; i >= 0; --i) {
        MapContour contour;
        contour.index = i;
        const FalloutContour& c = effects.falloutContours[std::size_t(i)];
        const std::vector<plume::Ring> rings =
            plume::mapRings(plume::contourOutline(c, plume::mapLimitMiles()), groundZero);
        contour.areaSquareMiles = plume::contourAreaSquareMiles(c);
        if (!rings.empty() && contour.areaSquareMiles >= plume::kLeastMapAreaSquareMiles)
            contour.mapAreaSquareMiles = plume::mapAreaSquareMiles(rings);
        for (const plume::Ring& ring : rings) {
            for (const std::vector<GridPoint>& points : gridRings(ring, scale)) {
                MapRing& written = contour.rings.emplace_back();
                for (const GridPoint& p : points) written.push_back(position(p, decimals));
                // simpleRings() hands out rings of three positions or more, so front() exists
                // here.
                written.push_back(written.front());
            }
        }
        map.contours.push_back(std::move(contour));
    }
    for (const plume::Isochrone& iso : plume::arrivalIsochrones(effects, scenario.windMph)) {
        MapIsochrone line{iso.hours, iso.radiusMiles, {}};
        for (const std::vector<plume::LonLat>& piece : plume::mapLines(iso.points, groundZero)) {
            MapLine written;
            for (const plume::LonLat& p : piece) {
                MapPosition here = position({onGrid(p.lon, scale), onGrid(p.lat, scale)}, decimals);
                // Neighbours that round to the same position are written once. A piece that
                // shrinks to a single position is no line and is left out, and so is an isochrone
                // left without lines.
                if (written.empty() || !(here == written.back())) written.push_back(std::move(here));
            }
            if (written.size() >= 2) line.lines.push_back(std::move(written));
        }
        if (!line.lines.empty()) map.isochrones.push_back(std::move(line));
    }
    if (point) {
        // A position already given in degrees is used directly; otherwise the place on the plane
        // is projected from ground zero.
        const plume::LonLat at = point->at ? *point->at : plume::mapPoint(point->place.plane(), groundZero);
        map.point = MapPoint{{mapCoordinate(at.lon, decimals), mapCoordinate(at.lat, decimals)},
                             point->properties,
                             point->fields};
    }
    return map;
}

plume::PictureUnits pictureUnits(catalogue::Units units) {
    using catalogue::Quantity;
    const double rates = catalogue::factor(Quantity::Rate, units);
    return {units.system == catalogue::Units::System::Metric, rates,
            std::string(catalogue::unitText(Quantity::Rate, units)),
            rates == 1 ? ""
                       : "1 R taken as " + plume::plainNumber(catalogue::factor(Quantity::Dose, units)) +
                             " " + std::string(catalogue::unitText(Quantity::Dose, units))};
}

std::string contourMapName(int contour, double rateFactor, catalogue::Units units) {
    return plume::contourLabel(contour, rateFactor, pictureUnits(units));
}

std::string plumeTitleIn(const Scenario& scenario, const EffectsResult& effects, catalogue::Units units) {
    std::string title = plume::plumeTitle(scenario, effects);
    if (units.system != catalogue::Units::System::Metric) return title;
    // The title arrives with its wind in miles per hour, so everything after the last occurrence
    // of this phrase is cut off and written again in km/h. The phrase has to match the wording of
    // plume::plumeTitle() letter for letter.
    constexpr std::string_view kWind = " with a windspeed of ";
    return title.substr(0, title.rfind(kWind) + kWind.size()) +
           plume::plainNumber(inUnits(catalogue::Figure::Windspeed, scenario.windMph, units)) + " km/h";
}

}  // namespace kestravo
