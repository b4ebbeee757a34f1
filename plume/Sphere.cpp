#include "plume/Sphere.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "plume/Geodesy.h"

namespace kestravo::plume {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDegree = kPi / 180.0;
constexpr double kMetresPerMile = 1000 * kKmPerMile;

// The WGS84 ellipsoid's semi-major axis and flattening, as GeographicLib
// defines them (Constants::WGS84_a and WGS84_f).
constexpr double kEquatorialRadiusMetres = 6378137;
constexpr double kFlattening = 1 / (double(298257223563LL) / 1000000000);

double wrapDegrees(double deg) { return std::remainder(deg, 360.0); }

enum class Side { West, East };

Side sideOf(const LonLat& p, double cut) { return p.lon < cut ? Side::West : Side::East; }

// Rings below are open (the first point not repeated) until written out.
using OpenRing = std::vector<LonLat>;

// The ring cut into arcs at its crossings of a meridian: arc k runs from
// crossing k to crossing k + 1 (the last back to the first), on one side.
struct Crossing {
    LonLat at;
    bool toEast = false;  // the ring goes from west to east here
    int rank = 0;         // position along the meridian, from south to north
};
struct Arc {
    std::vector<LonLat> points;  // the start crossing and the vertices up to the next crossing
    Side side = Side::West;
};
struct CutRing {
    std::vector<Crossing> crossings;
    std::vector<Arc> arcs;    // arcs[k] starts at crossings[k]
    std::vector<int> byRank;  // crossing indices from south to north
};

CutRing arcsAlong(const OpenRing& ring, double cut) {
    CutRing out;
    const std::size_t n = ring.size();
    std::size_t first = n;       // the vertex after the first crossing
    std::vector<LonLat> before;  // the vertices before the first crossing
    for (std::size_t i = 0; i < n; ++i) {
        const LonLat& a = ring[i];
        const LonLat& b = ring[(i + 1) % n];
        if (out.arcs.empty())
            before.push_back(a);
        else
            out.arcs.back().points.push_back(a);
        const Side sa = sideOf(a, cut), sb = sideOf(b, cut);
        if (sa == sb) continue;
        const double t = (cut - a.lon) / (b.lon - a.lon);
        const LonLat q{cut, a.lat + t * (b.lat - a.lat)};
        out.crossings.push_back({q, sa == Side::West});
        out.arcs.push_back({{q}, sb});
        if (first == n) first = i + 1;
    }
    if (out.arcs.empty()) return out;
    // The vertices before the first crossing end the last arc.
    out.arcs.back().points.insert(out.arcs.back().points.end(), before.begin(), before.end());

    out.byRank.resize(out.crossings.size());
    for (std::size_t i = 0; i < out.byRank.size(); ++i) out.byRank[i] = int(i);
    // At equal latitudes (the ring touching the cut at a vertex) the crossing
    // eastward comes first, which keeps the touching pair together.
    const auto& c = out.crossings;
    std::sort(out.byRank.begin(), out.byRank.end(), [&](int a, int b) {
        if (c[std::size_t(a)].at.lat != c[std::size_t(b)].at.lat)
            return c[std::size_t(a)].at.lat < c[std::size_t(b)].at.lat;
        return c[std::size_t(a)].toEast && !c[std::size_t(b)].toEast;
    });
    for (std::size_t r = 0; r < out.byRank.size(); ++r)
        out.crossings[std::size_t(out.byRank[r])].rank = int(r);
    return out;
}

// The arc that a piece on `side` follows after arc k: along the cut, west
// pieces run north and east pieces run south (keeping their inside on the
// left), to the next crossing, where the next arc of that side begins. None
// (-1) when the ring is not simple.
int nextArc(const CutRing& cut, std::size_t k, Side side) {
    const std::size_t end = (k + 1) % cut.crossings.size();
    const int rank = cut.crossings[end].rank + (side == Side::West ? 1 : -1);
    if (rank < 0 || rank >= int(cut.byRank.size())) return -1;
    const int next = cut.byRank[std::size_t(rank)];
    return cut.arcs[std::size_t(next)].side == side ? next : -1;
}

// The pieces on one side: the arcs of that side joined along the cut.
void joinArcs(const CutRing& cut, Side side, std::vector<OpenRing>& out) {
    std::vector<bool> used(cut.arcs.size(), false);
    for (std::size_t start = 0; start < cut.arcs.size(); ++start) {
        if (cut.arcs[start].side != side || used[start]) continue;
        OpenRing piece;
        for (int k = int(start); k >= 0 && !used[std::size_t(k)]; k = nextArc(cut, std::size_t(k), side)) {
            used[std::size_t(k)] = true;
            const Arc& arc = cut.arcs[std::size_t(k)];
            piece.insert(piece.end(), arc.points.begin(), arc.points.end());
            piece.push_back(cut.crossings[(std::size_t(k) + 1) % cut.crossings.size()].at);
        }
        out.push_back(std::move(piece));
    }
}

OpenRing withoutRepeats(const OpenRing& ring) {
    OpenRing out;
    for (const LonLat& p : ring)
        if (out.empty() || p.lon != out.back().lon || p.lat != out.back().lat) out.push_back(p);
    while (out.size() > 1 && out.front().lon == out.back().lon && out.front().lat == out.back().lat)
        out.pop_back();
    return out;
}

// --- The stages of mapRings ---

// How closely the straight lines between the map's points follow the
// contour, in degrees of longitude and of latitude, and the longest step in
// longitude between two points: near a pole a short way on the ground is a
// long way on the map.
constexpr double kMapTolerance = 0.01;
constexpr double kMaxLongitudeStep = 10.0;
// How often an edge of the outline is halved at most (near a pole).
constexpr int kMaxHalvings = 18;

LonLat placed(const PlanePoint& p, const GroundZero& gz) {
    const double left = std::atan2(p.y, p.x) / kDegree;
    return destination({gz.longitudeDeg, gz.latitudeDeg}, gz.bearingDeg - left, std::hypot(p.x, p.y));
}

// The points strictly between a and b (placed at pa and pb) that keep the
// straight line on the map within kMapTolerance of the edge's image.
void placeBetween(const PlanePoint& a, const PlanePoint& b, const LonLat& pa, const LonLat& pb,
                  const GroundZero& gz, int halvings, OpenRing& out) {
    if (halvings == kMaxHalvings) return;
    const PlanePoint m{0.5 * (a.x + b.x), 0.5 * (a.y + b.y)};
    const LonLat pm = placed(m, gz);
    const double step = wrapDegrees(pb.lon - pa.lon);
    const bool straight = std::fabs(step) <= kMaxLongitudeStep &&
                          std::fabs(wrapDegrees(pm.lon - (pa.lon + 0.5 * step))) <= kMapTolerance &&
                          std::fabs(pm.lat - 0.5 * (pa.lat + pb.lat)) <= kMapTolerance;
    if (straight) return;
    placeBetween(a, m, pa, pm, gz, halvings + 1, out);
    out.push_back(pm);
    placeBetween(m, b, pm, pb, gz, halvings + 1, out);
}

// Stage 1: the outline set on the sphere around ground zero.
OpenRing placeOnSphere(const std::vector<PlanePoint>& outline, const GroundZero& gz) {
    OpenRing points;
    std::vector<LonLat> corners;
    corners.reserve(outline.size());
    for (const PlanePoint& p : outline) corners.push_back(placed(p, gz));
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const std::size_t j = (i + 1) % outline.size();
        points.push_back(corners[i]);
        placeBetween(outline[i], outline[j], corners[i], corners[j], gz, 0, points);
    }
    return points;
}

// Stage 2: the longitudes made continuous around the ring. The total change
// is 0, or +-360 times `turns` for a ring around a pole (eastward around the
// north pole); such a ring starts from its point nearest the enclosed pole,
// so that the meridian from there to the pole meets the ring nowhere else.
struct LiftedRing {
    OpenRing points;
    int turns = 0;
};

LiftedRing liftLongitudes(OpenRing points) {
    double net = 0;
    for (std::size_t i = 0; i < points.size(); ++i)
        net += wrapDegrees(points[(i + 1) % points.size()].lon - points[i].lon);
    LiftedRing lifted;
    lifted.turns = int(std::lround(net / 360.0));
    if (lifted.turns != 0) {
        const auto byLat = [](const LonLat& a, const LonLat& b) { return a.lat < b.lat; };
        const auto nearest = lifted.turns > 0 ? std::max_element(points.begin(), points.end(), byLat)
                                              : std::min_element(points.begin(), points.end(), byLat);
        std::rotate(points.begin(), nearest, points.end());
    }
    lifted.points.reserve(points.size());
    lifted.points.push_back(points.front());
    for (std::size_t i = 1; i < points.size(); ++i)
        lifted.points.push_back(
            {lifted.points.back().lon + wrapDegrees(points[i].lon - points[i - 1].lon), points[i].lat});
    return lifted;
}

// Stage 3, around a pole: the ring repeated over five turns of longitude and
// closed along the pole's latitude at both ends. Cut at the antimeridians,
// its piece between -180 and 180 is the contour, with the closing meridians
// far outside.
OpenRing closeAroundPole(const LiftedRing& lifted) {
    const double turn = 360.0 * lifted.turns;
    OpenRing closed;
    closed.reserve(5 * lifted.points.size() + 3);
    for (int k = -2; k <= 2; ++k)
        for (const LonLat& p : lifted.points) closed.push_back({p.lon + k * turn, p.lat});
    const double poleLat = lifted.turns > 0 ? 90.0 : -90.0;
    const LonLat first = closed.front();
    const double end = lifted.points.front().lon + 3 * turn;
    closed.push_back({end, first.lat});
    closed.push_back({end, poleLat});
    closed.push_back({first.lon, poleLat});
    return closed;
}

// Stage 4: the ring cut along every antimeridian (180 + 360 k) it spans.
std::vector<OpenRing> cutAtAntimeridians(const OpenRing& ring) {
    double lo = ring.front().lon, hi = lo;
    for (const LonLat& p : ring) {
        lo = std::min(lo, p.lon);
        hi = std::max(hi, p.lon);
    }
    std::vector<OpenRing> pieces{ring};
    double cut = 180.0 + 360.0 * std::ceil((lo - 180.0) / 360.0);
    if (cut <= lo) cut += 360.0;
    for (; cut < hi; cut += 360.0) {
        std::vector<OpenRing> next;
        for (const OpenRing& piece : pieces) cutAlongMeridian(piece, cut, next, next);
        pieces = std::move(next);
    }
    return pieces;
}

// Stage 5: each piece brought back into -180 to 180 and closed. Around a
// pole only the piece already there is kept: the others repeat it.
std::vector<Ring> backOnMap(std::vector<OpenRing> pieces, bool aroundPole) {
    std::vector<Ring> rings;
    for (OpenRing& piece : pieces) {
        piece = withoutRepeats(piece);
        if (piece.size() < 3) continue;
        // A piece lies between two neighbouring cuts, its westernmost points
        // on the western one (or east of it): its turn is that of its least
        // longitude, whatever the rounding of a piece narrower than a digit.
        double lo = piece.front().lon;
        for (const LonLat& p : piece) lo = std::min(lo, p.lon);
        // The strip -180 + 360 k <= lon < 180 + 360 k that holds it, judged
        // by comparison, as the division may round across the edge.
        double turn = std::floor((lo + 180.0) / 360.0);
        if (lo < -180.0 + 360.0 * turn)
            turn -= 1;
        else if (lo >= 180.0 + 360.0 * turn)
            turn += 1;
        const double shift = 360.0 * turn;
        if (aroundPole && shift != 0) continue;
        Ring ring;
        ring.reserve(piece.size() + 1);
        for (const LonLat& p : piece) ring.push_back({p.lon - shift, p.lat});
        ring.push_back(ring.front());
        if (signedArea2(ring) <= 0) continue;  // a touching point cut off as a sliver of no area
        rings.push_back(std::move(ring));
    }
    return rings;
}

}  // namespace

double antipodeMiles() {
    static const double miles = geodesicBetween({0, 90}, {0, -90}).miles;
    return miles;
}

double mapLimitMiles() { return 0.999 * kPi * kEquatorialRadiusMetres * (1 - kFlattening) / kMetresPerMile; }

LonLat destination(LonLat from, double bearingDeg, double distanceMiles) {
    LonLat to;
    geodesy().direct(from.lat, from.lon, bearingDeg, distanceMiles * kMetresPerMile, to.lat, to.lon);
    return to;
}

GeodesicPath geodesicBetween(LonLat from, LonLat to) {
    double metres = 0, bearing = 0, arriving = 0;
    geodesy().inverse(from.lat, from.lon, to.lat, to.lon, metres, bearing, arriving);
    return {metres / kMetresPerMile, bearing};
}

double signedArea2(const Ring& ring) {
    // Taken about the first point, so that a small ring far from the origin
    // keeps its digits.
    if (ring.size() < 3) return 0;
    const LonLat o = ring.front();
    double sum = 0;
    for (std::size_t i = 1; i + 1 < ring.size(); ++i)
        sum += (ring[i].lon - o.lon) * (ring[i + 1].lat - o.lat) -
               (ring[i + 1].lon - o.lon) * (ring[i].lat - o.lat);
    return sum;
}

void cutAlongMeridian(const std::vector<LonLat>& ring, double cut, std::vector<std::vector<LonLat>>& west,
                      std::vector<std::vector<LonLat>>& east) {
    const CutRing arcs = arcsAlong(ring, cut);
    if (arcs.arcs.empty()) {
        (sideOf(ring.front(), cut) == Side::West ? west : east).push_back(ring);
        return;
    }
    joinArcs(arcs, Side::West, west);
    joinArcs(arcs, Side::East, east);
}

std::vector<Ring> mapRings(const std::vector<PlanePoint>& outline, const GroundZero& gz) {
    if (outline.empty()) return {};
    const LiftedRing lifted = liftLongitudes(placeOnSphere(outline, gz));
    const bool aroundPole = lifted.turns != 0;
    if (!aroundPole) {
        // A ring that winds clockwise in longitude and latitude without
        // going around a pole bounds, on its left, a region that holds both
        // poles; a flat map has no polygon for that, and the contour is left
        // out.
        Ring closed = lifted.points;
        closed.push_back(closed.front());
        if (signedArea2(closed) < 0) return {};
    }
    return backOnMap(cutAtAntimeridians(aroundPole ? closeAroundPole(lifted) : lifted.points), aroundPole);
}

}  // namespace kestravo::plume
