#include "plume/Sphere.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kestravo::plume {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDegree = kPi / 180.0;

double wrapDegrees(double deg) { return std::remainder(deg, 360.0); }

enum class Side { West, East };

Side sideOf(const LonLat& p, double cut) { return p.lon < cut ? Side::West : Side::East; }

}  // namespace

double antipodeMiles() { return kPi * kEarthRadiusKm / kKmPerMile; }
double mapLimitMiles() { return 0.999 * antipodeMiles(); }

LonLat destination(LonLat from, double bearingDeg, double distanceMiles) {
    const double phi = from.lat * kDegree;
    const double theta = bearingDeg * kDegree;
    const double delta = distanceMiles * kKmPerMile / kEarthRadiusKm;
    // The destination formula with the common factor cos(phi) of the
    // longitude's atan2 taken out, so that it also holds at the poles.
    const double x = std::cos(phi) * std::cos(delta) - std::sin(phi) * std::sin(delta) * std::cos(theta);
    const double y = std::sin(theta) * std::sin(delta);
    const double z = std::sin(phi) * std::cos(delta) + std::cos(phi) * std::sin(delta) * std::cos(theta);
    LonLat to;
    to.lat = std::atan2(z, std::hypot(x, y)) / kDegree;
    to.lon = wrapDegrees(from.lon + std::atan2(y, x) / kDegree);
    return to;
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

// Cuts a simple counter-clockwise ring along the meridian lon = cut into the
// pieces west and east of it, each again counter-clockwise. Along the cut the
// west pieces run north and the east pieces run south, so each piece goes
// from the crossing where the ring leaves its side to the next crossing north
// (west) or south (east) of it.
void cutAlongMeridian(const std::vector<LonLat>& ring, double cut, std::vector<std::vector<LonLat>>& west,
                      std::vector<std::vector<LonLat>>& east) {
    struct Node {
        LonLat p;
        int crossing = -1;  // index into crossings, or -1 for a vertex
    };
    struct Crossing {
        double lat;
        bool toEast;  // the ring goes from west to east here
        std::size_t node;
        int rank = 0;  // position from south to north
    };
    std::vector<Node> nodes;
    std::vector<Crossing> crossings;
    const std::size_t n = ring.size();
    for (std::size_t i = 0; i < n; ++i) {
        const LonLat& a = ring[i];
        const LonLat& b = ring[(i + 1) % n];
        nodes.push_back({a, -1});
        const Side sa = sideOf(a, cut), sb = sideOf(b, cut);
        if (sa == sb) continue;
        const double t = (cut - a.lon) / (b.lon - a.lon);
        const LonLat q{cut, a.lat + t * (b.lat - a.lat)};
        crossings.push_back({q.lat, sa == Side::West, nodes.size()});
        nodes.push_back({q, int(crossings.size()) - 1});
    }
    if (crossings.empty()) {
        (sideOf(ring.front(), cut) == Side::West ? west : east).push_back(ring);
        return;
    }
    std::vector<int> order(crossings.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = int(i);
    // At equal latitudes (the ring touching the cut at a vertex) the crossing
    // eastward comes first, which keeps the touching pair together.
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        if (crossings[a].lat != crossings[b].lat) return crossings[a].lat < crossings[b].lat;
        return crossings[a].toEast && !crossings[b].toEast;
    });
    for (std::size_t r = 0; r < order.size(); ++r) crossings[order[r]].rank = int(r);

    auto trace = [&](bool westSide, std::vector<std::vector<LonLat>>& out) {
        std::vector<bool> used(crossings.size(), false);
        for (std::size_t start = 0; start < crossings.size(); ++start) {
            // A piece of the west side begins where the ring enters the west.
            const bool entry = westSide ? !crossings[start].toEast : crossings[start].toEast;
            if (!entry || used[start]) continue;
            std::vector<LonLat> piece;
            std::size_t current = start;
            for (int guard = 0; guard <= int(crossings.size()); ++guard) {
                used[current] = true;
                std::size_t k = crossings[current].node;
                piece.push_back(nodes[k].p);
                do {
                    k = (k + 1) % nodes.size();
                    piece.push_back(nodes[k].p);
                } while (nodes[k].crossing < 0);
                const int exitRank = crossings[std::size_t(nodes[k].crossing)].rank;
                const int nextRank = westSide ? exitRank + 1 : exitRank - 1;
                if (nextRank < 0 || nextRank >= int(order.size())) break;  // not a simple ring
                current = std::size_t(order[std::size_t(nextRank)]);
                if (current == start) break;
            }
            out.push_back(std::move(piece));
        }
    };
    trace(true, west);
    trace(false, east);
}

namespace {

// Rings below are open (the first point not repeated) until written out.
using OpenRing = std::vector<LonLat>;

OpenRing withoutRepeats(const OpenRing& ring) {
    OpenRing out;
    for (const LonLat& p : ring)
        if (out.empty() || p.lon != out.back().lon || p.lat != out.back().lat) out.push_back(p);
    while (out.size() > 1 && out.front().lon == out.back().lon && out.front().lat == out.back().lat)
        out.pop_back();
    return out;
}

}  // namespace

std::vector<Ring> mapRings(const std::vector<PlanePoint>& outline, const GroundZero& gz) {
    const LonLat origin{gz.longitudeDeg, gz.latitudeDeg};
    OpenRing points;
    points.reserve(outline.size());
    for (const PlanePoint& p : outline) {
        const double distance = std::hypot(p.x, p.y);
        const double left = std::atan2(p.y, p.x) / kDegree;
        points.push_back(destination(origin, gz.bearingDeg - left, distance));
    }
    if (points.empty()) return {};

    // Longitudes made continuous around the ring; the total change is 0, or
    // +-360 for a ring around a pole (eastward around the north pole).
    double net = 0;
    for (std::size_t i = 0; i < points.size(); ++i)
        net += wrapDegrees(points[(i + 1) % points.size()].lon - points[i].lon);
    const int turns = int(std::lround(net / 360.0));
    if (turns != 0) {
        // Start from the point nearest the enclosed pole: the meridian from
        // there to the pole meets the ring nowhere else.
        const auto nearest = turns > 0 ? std::max_element(points.begin(), points.end(),
                                                          [](auto& a, auto& b) { return a.lat < b.lat; })
                                       : std::min_element(points.begin(), points.end(),
                                                          [](auto& a, auto& b) { return a.lat < b.lat; });
        std::rotate(points.begin(), nearest, points.end());
    }
    OpenRing lifted{points.front()};
    for (std::size_t i = 1; i < points.size(); ++i)
        lifted.push_back({lifted.back().lon + wrapDegrees(points[i].lon - points[i - 1].lon), points[i].lat});
    if (turns != 0) {
        // Around a pole: the ring repeated over five turns of longitude and
        // closed along the pole's latitude at both ends. Cut at the
        // antimeridians, its piece between -180 and 180 is the contour, with
        // the closing meridians far outside.
        const double turn = 360.0 * turns;
        const OpenRing once = lifted;
        lifted.clear();
        for (int k = -2; k <= 2; ++k)
            for (const LonLat& p : once) lifted.push_back({p.lon + k * turn, p.lat});
        const double poleLat = turns > 0 ? 90.0 : -90.0;
        const LonLat first = lifted.front();
        const double end = once.front().lon + 3 * turn;
        lifted.push_back({end, first.lat});
        lifted.push_back({end, poleLat});
        lifted.push_back({first.lon, poleLat});
    }

    // A ring that winds clockwise in longitude and latitude without going
    // around a pole bounds, on its left, a region that holds both poles; a
    // flat map has no polygon for that, and the contour is left out.
    if (turns == 0) {
        Ring closed = lifted;
        closed.push_back(closed.front());
        if (signedArea2(closed) < 0) return {};
    }

    // Cut along every antimeridian the lifted ring spans, then bring each
    // piece back into -180 to 180.
    double lo = lifted.front().lon, hi = lo;
    for (const LonLat& p : lifted) {
        lo = std::min(lo, p.lon);
        hi = std::max(hi, p.lon);
    }
    std::vector<OpenRing> pieces{lifted};
    double firstCut = 180.0 + 360.0 * std::ceil((lo - 180.0) / 360.0);
    if (firstCut <= lo) firstCut += 360.0;
    for (double cut = firstCut; cut < hi; cut += 360.0) {
        std::vector<OpenRing> next;
        for (const OpenRing& piece : pieces) cutAlongMeridian(piece, cut, next, next);
        pieces = std::move(next);
    }
    std::vector<Ring> rings;
    for (OpenRing& piece : pieces) {
        piece = withoutRepeats(piece);
        if (piece.size() < 3) continue;
        double pieceLo = piece.front().lon, pieceHi = pieceLo;
        for (const LonLat& p : piece) {
            pieceLo = std::min(pieceLo, p.lon);
            pieceHi = std::max(pieceHi, p.lon);
        }
        const double shift = 360.0 * std::floor((0.5 * (pieceLo + pieceHi) + 180.0) / 360.0);
        if (turns != 0 && shift != 0) continue;  // a repeat of the piece kept
        Ring ring;
        ring.reserve(piece.size() + 1);
        for (const LonLat& p : piece) ring.push_back({p.lon - shift, p.lat});
        ring.push_back(ring.front());
        if (signedArea2(ring) <= 0) continue;  // a touching point cut off as a sliver of no area
        rings.push_back(std::move(ring));
    }
    return rings;
}

}  // namespace kestravo::plume
