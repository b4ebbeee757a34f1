#include "formats/PlumeHtml.h"

#include "formats/FalloutPage.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <string_view>

#include "formats/MapPageTemplate.h"
#include "model/Fallout.h"
#include "model/Scenario.h"
#include "plume/FalloutPlace.h"
#include "plume/Layout.h"
#include "plume/Outline.h"
#include "formats/Figures.h"
#include "formats/Json.h"
#include "formats/PlumeMap.h"
#include "formats/Provenance.h"
#include "formats/Xml.h"
#include "request/Catalogue.h"

namespace kestravo {

namespace {

// ---------------------------------------------------------------------------
// Positions as the page draws them

double degreesOf(const std::string& text) {
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

struct Degrees {
    double lon = 0, lat = 0;
};

std::vector<Degrees> degreesOf(const std::vector<MapPosition>& positions) {
    std::vector<Degrees> out;
    out.reserve(positions.size());
    for (const MapPosition& p : positions) out.push_back({degreesOf(p.lon), degreesOf(p.lat)});
    return out;
}

// A piece of a line or ring cut at the antimeridian is moved a whole turn
// towards ground zero, so that the pieces meet again on the screen: Leaflet
// draws longitudes beyond 180 on the map to the east of it.
double turnTowards(const std::vector<Degrees>& piece, double gzLon) {
    if (piece.empty()) return 0;
    double sum = 0;
    for (const Degrees& p : piece) sum += p.lon;
    const double mean = sum / double(piece.size());
    if (mean - gzLon > 180) return -360;
    if (mean - gzLon < -180) return 360;
    return 0;
}

class Positions {
public:
    Positions(int decimals, double gzLon) : decimals_(decimals), gzLon_(gzLon) {}

    // "[[lat,lon],...]", the piece moved towards ground zero.
    std::string line(const std::vector<Degrees>& piece) const { return line(piece, turn(piece)); }
    // The same moved by `turn` degrees of longitude.
    std::string line(const std::vector<Degrees>& piece, double turn) const {
        std::string out = "[";
        for (std::size_t k = 0; k < piece.size(); ++k) {
            if (k > 0) out += ",";
            out += at(piece[k], turn);
        }
        return out + "]";
    }
    std::string at(const Degrees& p, double turn = 0) const {
        return "[" + mapCoordinate(p.lat, decimals_) + "," + mapCoordinate(p.lon + turn, decimals_) + "]";
    }
    double turn(const std::vector<Degrees>& piece) const { return turnTowards(piece, gzLon_); }

private:
    int decimals_;
    double gzLon_;
};

// An edge that the map's cutting made, not the contour: along the
// antimeridian, or along a pole's latitude where a ring around it is closed.
bool madeByTheCut(const Degrees& a, const Degrees& b) {
    return (std::fabs(a.lon) == 180 && a.lon == b.lon) || (std::fabs(a.lat) == 90 && a.lat == b.lat);
}

// The outline of a closed ring as lines, without the edges the cut made, so
// that a plume cut at the antimeridian shows no seam.
std::vector<std::vector<Degrees>> outlineOf(const std::vector<Degrees>& ring) {
    const std::size_t edges = ring.size() - 1;
    std::size_t first = 0;
    while (first < edges && !madeByTheCut(ring[first], ring[first + 1])) ++first;
    if (first == edges) return {ring};
    std::vector<std::vector<Degrees>> lines;
    std::vector<Degrees> current;
    for (std::size_t n = 1; n <= edges; ++n) {
        const std::size_t k = (first + n) % edges;
        const Degrees& a = ring[k];
        const Degrees& b = ring[k + 1];
        if (madeByTheCut(a, b)) {
            if (current.size() >= 2) lines.push_back(std::move(current));
            current.clear();
            continue;
        }
        if (current.empty()) current.push_back(a);
        current.push_back(b);
    }
    if (current.size() >= 2) lines.push_back(std::move(current));
    return lines;
}

std::string list(const std::vector<std::string>& items) {
    std::string out = "[";
    for (std::size_t k = 0; k < items.size(); ++k) out += (k > 0 ? "," : "") + items[k];
    return out + "]";
}

// ---------------------------------------------------------------------------
// Texts

std::string hours(double h) { return falloutFigureText(h) + " h"; }

// Figures in the units asked for (--units, --dose-unit), each converted once
// from the value in the laws' units by the catalogue's factors.
struct PageUnits {
    catalogue::Units units;

    bool metric() const { return units.system == catalogue::Units::System::Metric; }
    bool grays() const { return units.dose == catalogue::Units::Dose::Gray; }
    double in(catalogue::Quantity q, double value) const { return value * catalogue::factor(q, units); }
    std::string rateWord() const { return grays() ? " Gy/h" : " R/hr"; }
    std::string doseWord() const { return grays() ? " Gy" : " rad"; }
    std::string rate(double r) const {
        return falloutFigureText(in(catalogue::Quantity::Rate, r)) + rateWord();
    }
    std::string dose(double d) const {
        return falloutFigureText(in(catalogue::Quantity::Dose, d)) + doseWord();
    }
    std::string length(double miles) const { return lengthWords(miles, units); }
    std::string area(double squareMiles) const {
        if (metric())
            return falloutFigureText(in(catalogue::Quantity::Area, squareMiles)) + " square kilometres";
        return falloutFigureText(squareMiles) + " square miles";
    }
};

std::string html(std::string_view text) { return xml::escaped(text); }

// The H+1 rate of contour i with the factors taken off, and the pattern's
// own beside it when they change it ("" when they do not).
std::string legendRate(int i, double factor, const PageUnits& u) {
    if (factor == 1 && !u.grays()) return std::to_string(kContourRates[i]) + " R/hr";
    return u.rate(kContourRates[i] * factor);
}
std::string legendPattern(int i, double factor, const PageUnits& u) {
    return factor == 1 && !u.grays() ? "" : "pattern " + std::to_string(kContourRates[i]) + " R/hr";
}
std::string legendText(int i, double factor, const PageUnits& u) {
    const std::string pattern = legendPattern(i, factor, u);
    return legendRate(i, factor, u) + (pattern.empty() ? "" : " (" + pattern + ")");
}

std::string factorsText(const FalloutRequest& request) {
    return plume::factorsText(request.fissionFraction, request.terrainFactor);
}

std::string contourPopup(int i, const FalloutContour& c, double areaSquareMiles, const TipAnswer& tip,
                         const FalloutRequest& request, const PageUnits& u) {
    std::string out = "<strong>" + html(contourMapName(i, request.rateFactor(), u.units)) +
                      " contour</strong><br>H+1 rate " + html(legendText(i, request.rateFactor(), u));
    if (request.rateFactor() != 1) out += ", " + html(factorsText(request));
    out += "<br>" + html(u.length(c.downwindMiles)) + " downwind, " + html(u.length(c.widthMiles)) +
           " wide, " + html(u.length(c.gzWidthMiles)) + " wide at ground zero, covering " +
           html(u.area(areaSquareMiles));
    return out + "<br>The fallout reaches its downwind tip " + html(hours(tip.arrivalH)) + " after the burst";
}

// The point's answer: where it is, its best estimate and the band of H+1
// rates it lies in, when the fallout arrives, and what the fallout options
// asked for, in the words of the text page (an open end said as a bound).
std::string pointPopup(const FalloutRequest& request, const PointAnswer& p, const PageUnits& u) {
    std::string out = "<strong>The point</strong>, " + html(placeWords(p.place, u.units)) + ", " +
                      html(u.length(p.distanceMiles)) + " from ground zero";
    for (const FalloutRow& row : pointRows(request, p, u.units)) {
        const std::size_t from = row.label.find_first_not_of(' ');
        out += "<br>" + std::string(from > 2 ? "&#160;&#160;" : "") + html(row.label.substr(from));
        if (!row.estimate.empty()) out += ": " + html(row.estimate);
        if (!row.band.empty()) out += " (band " + html(row.band) + ")";
    }
    if (p.holding == 0)
        out += "<br>Inside the innermost contour the band has no upper rate: each figure is a bound.";
    if (!p.holding) out += "<br>Beyond the outermost contour: each figure is a bound.";
    return out;
}

// ---------------------------------------------------------------------------
// The time steps

std::string stepJson(double t, const std::vector<int>& contourOrder,
                     const std::vector<MapIsochrone>& isochrones, const Answer& answer,
                     std::optional<UtcMilliseconds> burstTime, const PageUnits& u) {
    Question at = answer.question;
    at.fallout.timeHours = t;
    at.fallout.stay.reset();
    at.fallout.doseLimitR.reset();
    const FalloutAnswer fallout = assessFallout(at, answer.effects);
    const std::string label = "H+" + plume::plainNumber(t) + " h";
    std::vector<std::string> rates, passed, states;
    for (const int i : contourOrder) {
        const TipAnswer& tip = fallout.tips[std::size_t(i)];
        const fallout::RateReading& r = *tip.figures.outdoors.atTime;
        rates.push_back(json::string(r.cover == fallout::Cover::Whole
                                         ? u.rate(r.rate.value)
                                         : "not yet (tip at " + hours(tip.arrivalH) + ")"));
    }
    for (const MapIsochrone& iso : isochrones) {
        const bool past = iso.hours <= t;
        passed.push_back(past ? "true" : "false");
        states.push_back(json::string("arrival " + plume::plainNumber(iso.hours) +
                                      " h: " + (past ? "the fallout has passed it" : "not reached yet")));
    }
    std::string point = "null";
    if (fallout.point) {
        // The rows of the page at H+t: the H+1 rate, the arrival, the rate at
        // t, and in the shelter its rate at t.
        const std::vector<FalloutRow> rows = pointRows(at.fallout, *fallout.point, u.units);
        std::string text = "At the point, " + label + ": " + rows[2].estimate;
        if (!rows[2].band.empty()) text += " (band " + rows[2].band + ")";
        if (at.fallout.shelter && rows.size() > 4) text += ", sheltered " + rows[4].estimate;
        if (t < fallout.point->arrivalH)
            text += " (it arrives " + hours(fallout.point->arrivalH) + " after the burst)";
        point = json::string(text);
    }
    return "{\"t\":" + json::string(plume::plainNumber(t)) + ",\"hours\":" + json::number(t) +
           ",\"label\":" + json::string(label) + ",\"rates\":" + list(rates) + ",\"passed\":" + list(passed) +
           ",\"isochrones\":" + list(states) + ",\"point\":" + point +
           ",\"clock\":" + json::string(burstTime ? isoTime(hoursAfter(*burstTime, t)) : "") + "}";
}

// ---------------------------------------------------------------------------
// The page

bool allOf(std::string_view text, std::string_view allowed) {
    return !text.empty() && text.find_first_not_of(allowed) == std::string_view::npos;
}

constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::string_view kDigits = "0123456789";

// Where the tiles come from, as a source of the page's policy: the scheme and
// host of an absolute URL ("{s}." the host's any first part), only the scheme
// when the host is a template or strange; the page's own folder for a relative
// one; nothing for what is neither.
std::string tilesSource(const std::string& url) {
    const std::size_t end = url.find("://");
    if (end == std::string::npos) return "file: *";  // beside the page, or under its folder
    const std::string scheme = url.substr(0, end);
    if (!allOf(scheme.substr(0, 1), kLetters) ||
        !allOf(scheme, std::string(kLetters) + std::string(kDigits) + "+.-"))
        return "";
    const std::size_t hostEnd = url.find('/', end + 3);
    std::string host = url.substr(end + 3, hostEnd == std::string::npos ? hostEnd : hostEnd - end - 3);
    if (host.starts_with("{s}.")) host = "*" + host.substr(3);
    if (allOf(host, std::string(kLetters) + std::string(kDigits) + ".-:*[]")) return scheme + "://" + host;
    return scheme + ":";
}

// What the page may load: its own inline script and styles, and the tiles'
// pictures from the tiles' host (nothing at all without tiles).
std::string contentSecurityPolicy(const std::optional<std::string>& tilesUrl) {
    std::string images = "data:";
    if (tilesUrl) {
        if (const std::string source = tilesSource(*tilesUrl); !source.empty()) images += " " + source;
    }
    return "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; img-src " + images;
}

// A library file inline: its source map comment left out (the page has no
// file beside it), and nothing that would end the element it stands in.
std::string inlined(std::string text, std::string_view element) {
    for (const std::string_view marker : {"//# sourceMappingURL=", "/*# sourceMappingURL="}) {
        for (std::size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at)) {
            const std::size_t end = text.find('\n', at);
            text.erase(at, end == std::string::npos ? std::string::npos : end - at);
        }
    }
    const std::string closing = "</" + std::string(element);
    for (std::size_t at = text.find(closing); at != std::string::npos; at = text.find(closing, at + 2))
        text.replace(at, 2, "<\\/");
    return text;
}

// JSON inside a script element: every '<' as its escape, which JSON reads
// back as the same character.
std::string scriptSafe(const std::string& json) {
    std::string out;
    out.reserve(json.size());
    for (const char c : json) {
        if (c == '<') {
            out += "\\u003c";
        } else {
            out += c;
        }
    }
    return out;
}

// The template with each of its markers ("@NAME@") replaced by its text, in
// one pass: a text put in is never read for markers itself.
std::string filled(std::string_view page,
                   const std::vector<std::pair<std::string_view, std::string>>& texts) {
    std::string out;
    std::size_t from = 0;
    for (std::size_t at = page.find('@'); at != std::string_view::npos; at = page.find('@', at + 1)) {
        for (const auto& [name, text] : texts) {
            if (page.substr(at + 1, name.size() + 1) != std::string(name) + "@") continue;
            out.append(page.substr(from, at - from));
            out += text;
            from = at + name.size() + 2;
            at = from - 1;
            break;
        }
    }
    out.append(page.substr(from));
    return out;
}

}  // namespace

std::vector<double> mapPageHours(std::optional<double> asked) {
    std::vector<double> out;
    for (double t = 0.5; t <= 12; t += 0.5) out.push_back(t);
    for (double t = 13; t <= 48; t += 1) out.push_back(t);
    for (double t = 54; t <= 168; t += 6) out.push_back(t);
    for (double t = 192; t <= 720; t += 24) out.push_back(t);
    for (double t = 840; t <= fallout::kLatestHours; t += 120) out.push_back(t);
    out.push_back(fallout::kLatestHours);
    for (const double h : plume::kIsochroneHours) out.push_back(h);
    if (asked && fallout::checkTime(*asked) == fallout::Refusal::None) out.push_back(*asked);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

std::string plumeHtml(const Answer& answer, const std::optional<PointMark>& point, int decimals,
                      std::optional<UtcMilliseconds> burstTime, catalogue::Units units,
                      const MapPageRequest& parts) {
    const PageUnits u{units};
    const Scenario& scenario = answer.question.scenario;
    const GroundZero& groundZero = answer.question.groundZero;
    const FalloutRequest& request = answer.question.fallout;
    const EffectsResult& effects = answer.effects;
    const PlumeMap map = plumeMap(scenario, effects, groundZero, decimals, point);
    const Positions positions(decimals, groundZero.longitudeDeg);
    const std::string title = plumeTitleIn(scenario, effects, units);

    std::string contours;
    std::vector<int> order;
    std::vector<std::string> north, south;
    for (const MapContour& contour : map.contours) {
        const int i = contour.index;
        order.push_back(i);
        std::vector<std::string> polygons, outline;
        bool pastNorth = false, pastSouth = false;
        for (const MapRing& ring : contour.rings) {
            const std::vector<Degrees> d = degreesOf(ring);
            polygons.push_back("[" + positions.line(d) + "]");
            const double turn = positions.turn(d);
            for (const std::vector<Degrees>& piece : outlineOf(d))
                outline.push_back(positions.line(piece, turn));
            for (const Degrees& p : d) {
                pastNorth = pastNorth || p.lat > kWebMercatorLimitDeg;
                pastSouth = pastSouth || p.lat < -kWebMercatorLimitDeg;
            }
        }
        const std::string name = contourMapName(i, request.rateFactor(), units);
        if (pastNorth) north.push_back(name);
        if (pastSouth) south.push_back(name);
        const FalloutContour& c = effects.falloutContours[std::size_t(i)];
        contours += std::string(contours.empty() ? "" : ",") + "{\"id\":" + std::to_string(kContourRates[i]) +
                    ",\"fill\":" + json::string(plume::kContourFills[i]) +
                    ",\"legend\":" + json::string(legendRate(i, request.rateFactor(), u)) +
                    ",\"pattern\":" + json::string(legendPattern(i, request.rateFactor(), u)) +
                    ",\"popup\":" +
                    json::string(contourPopup(i, c, contour.areaSquareMiles,
                                              answer.fallout.tips[std::size_t(i)], request, u)) +
                    ",\"rings\":" + list(polygons) + ",\"outline\":" + list(outline) + "}";
    }

    std::string beyond;
    const auto names = [](const std::vector<std::string>& n) {
        std::string out = "The ";
        for (std::size_t k = 0; k < n.size(); ++k)
            out += (k == 0 ? "" : k + 1 == n.size() ? " and " : ", ") + n[k];
        return out + (n.size() == 1 ? " contour reaches" : " contours reach");
    };
    for (const auto& [side, which] : {std::pair{&north, "north"}, std::pair{&south, "south"}}) {
        if (side->empty()) continue;
        beyond += (beyond.empty() ? "" : " ") + names(*side) + " beyond " +
                  plume::plainNumber(kWebMercatorLimitDeg, 2) + " degrees " + which +
                  ", where this map (Web Mercator) ends: the part of " + (side->size() == 1 ? "it" : "them") +
                  " beyond that latitude is not drawn.";
    }
    // The map carries a contour no farther than its cut, a little short of
    // half a meridian (beyond it geodesics from ground zero cross).
    std::vector<std::string> pastCut;
    for (const MapContour& contour : map.contours)
        if (double(effects.falloutContours[std::size_t(contour.index)].downwindMiles) >
            plume::mapLimitMiles())
            pastCut.push_back(contourMapName(contour.index, request.rateFactor(), units));
    if (!pastCut.empty())
        beyond += (beyond.empty() ? "" : " ") + names(pastCut) +
                  " past the map's cut near the antipode: " + "the map cuts " +
                  (pastCut.size() == 1 ? "it" : "them") + " at " +
                  plume::plainNumber(plume::mapLimitMiles(), 0) +
                  " miles from ground zero, short of half a meridian (" +
                  plume::plainNumber(plume::antipodeMiles(), 0) + " miles), as far as any place can be.";

    std::vector<std::string> isochrones;
    const std::vector<plume::Isochrone> arcs = plume::arrivalIsochrones(effects, scenario.windMph);
    for (const MapIsochrone& iso : map.isochrones) {
        std::vector<std::string> lines;
        for (const MapLine& line : iso.lines) lines.push_back(positions.line(degreesOf(line)));
        // Labelled at the arc's upper end (left of the wind), as the drawing labels it.
        std::string labelAt = positions.at(degreesOf(iso.lines.front()).front());
        for (const plume::Isochrone& arc : arcs) {
            if (arc.hours != iso.hours || arc.points.empty()) continue;
            const plume::LonLat end = plume::mapPoint(arc.points.back(), groundZero);
            const Degrees at{end.lon, end.lat};
            labelAt = positions.at(at, positions.turn({at}));
        }
        const std::string h = plume::plainNumber(iso.hours);
        isochrones.push_back("{\"label\":" + json::string(h + " h") + ",\"labelAt\":" + labelAt +
                             ",\"popup\":" +
                             json::string("The fallout arrives here " + html(h) + " h after the burst, " +
                                          html(u.length(iso.radiusMiles)) + " from ground zero") +
                             ",\"lines\":" + list(lines) + "}");
    }

    const std::vector<double> steps = mapPageHours(request.timeHours);
    std::vector<std::string> stepTexts;
    std::size_t start = 0;
    const double startHours = request.timeHours.value_or(1);
    for (std::size_t k = 0; k < steps.size(); ++k) {
        stepTexts.push_back(stepJson(steps[k], order, map.isochrones, answer, burstTime, u));
        if (steps[k] <= startHours) start = k;
    }

    const Degrees gz{degreesOf(map.groundZero.lon), degreesOf(map.groundZero.lat)};
    const std::string heading = plume::plainNumber(effects.displayYield) + " " +
                                (effects.yieldUnitText.find("MEGA") != std::string::npos ? "Mt" : "kt") +
                                " at " + plume::plainNumber(groundZero.latitudeDeg) + ", " +
                                plume::plainNumber(groundZero.longitudeDeg) + ": early fallout";
    std::string summary = title + ", the fallout carried towards " +
                          plume::plainNumber(groundZero.bearingDeg) +
                          " degrees (clockwise from north). H+1 dose rates, idealized contours";
    if (request.rateFactor() != 1) summary += ", times the " + factorsText(request);
    summary += ".";
    // The version, the sources and the caveats that apply, a line each.
    const std::string caveats = provenanceText(answer.caveats);

    std::string data = "{\"title\":" + json::string(title) + ",\"heading\":" + json::string(heading) +
                       ",\"summary\":" + json::string(summary) + ",\"caveats\":" + json::string(caveats) +
                       ",\"rateHeading\":\"At the time\",\"beyondMap\":" + json::string(beyond);
    if (parts.tilesUrl) {
        const std::string attribution = *parts.tilesUrl == kDefaultTilesUrl
                                            ? std::string(kDefaultTilesAttribution)
                                            : "Tiles: " + html(*parts.tilesUrl);
        data += ",\"tiles\":{\"url\":" + json::string(*parts.tilesUrl) +
                ",\"attribution\":" + json::string(attribution) + "}";
    } else {
        data += ",\"tiles\":null";
    }
    data += ",\"fillOpacity\":" + json::number(kContourFillOpacity) +
            ",\"stroke\":" + json::string(kContourStroke) +
            ",\"strokeWidth\":" + std::to_string(kContourStrokeWidth) +
            ",\"isochroneStroke\":" + json::string(kIsochroneStroke) + ",\"contours\":[" + contours +
            "],\"isochrones\":" + list(isochrones) +
            ",\"groundZero\":{\"lat\":" + mapCoordinate(gz.lat, decimals) +
            ",\"lon\":" + mapCoordinate(gz.lon, decimals) + ",\"label\":\"ground zero\",\"popup\":" +
            json::string("<strong>Ground zero</strong><br>" + html(title)) + "}";
    if (map.point && answer.fallout.point) {
        const Degrees at{degreesOf(map.point->at.lon), degreesOf(map.point->at.lat)};
        data += ",\"point\":{\"lat\":" + mapCoordinate(at.lat, decimals) +
                ",\"lon\":" + mapCoordinate(at.lon + turnTowards({at}, groundZero.longitudeDeg), decimals) +
                ",\"popup\":" + json::string(pointPopup(request, *answer.fallout.point, u)) + "}";
    } else {
        data += ",\"point\":null";
    }
    data += ",\"steps\":" + list(stepTexts) + ",\"start\":" + std::to_string(start) + "}";

    return filled(kMapPageTemplate, {{"CONTENT_SECURITY_POLICY", html(contentSecurityPolicy(parts.tilesUrl))},
                                     {"TITLE", html(title)},
                                     {"LEAFLET_CSS", inlined(parts.leafletCss, "style")},
                                     {"LEAFLET_JS", inlined(parts.leafletJs, "script")},
                                     {"DATA", scriptSafe(data)}});
}

}  // namespace kestravo
