/*
 * Builds one KML document as a string, piece by piece in the order a reader meets it: title,
 * contour styles, provenance, ground zero, the contours, the isochrones and the point. Coordinates
 * arrive from plumeMap() as rounded text, while the figures come from the effects and the
 * catalogue; small helpers wrap both in elements. A contour finds its style through styleId() and
 * its figures through its index, so that index must mean the same in the map, the effects and
 * kContourRates.
 */
#include "formats/PlumeKml.h"

#include <cmath>
#include <cstddef>
#include <cstdio>

#include "plume/Layout.h"
#include "plume/Outline.h"
#include "formats/Figures.h"
#include "formats/Json.h"
#include "formats/Provenance.h"
#include "formats/Xml.h"

namespace kestravo {

namespace {

// Only the text is escaped. The name goes into both tags as it stands, so it has to be a plain XML
// tag name without attributes.
std::string element(const char* name, const std::string& text) {
    return std::string("<") + name + ">" + xml::escaped(text) + "</" + name + ">";
}

// KML takes longitude before latitude and reads white space as the end of a position, so there is
// a space between pairs and none inside one: "-73.99,40.7 -73.98,40.7".
std::string coordinates(const std::vector<MapPosition>& ring) {
    std::string out = "<coordinates>";
    for (std::size_t i = 0; i < ring.size(); ++i) {
        if (i > 0) out += " ";
        out += ring[i].lon + "," + ring[i].lat;
    }
    return out + "</coordinates>";
}

// Nothing is closed or checked here: the ring has to arrive with its first position repeated at
// the end, as plumeMap() leaves it.
std::string polygon(const MapRing& ring) {
    return "<Polygon><tessellate>1</tessellate><outerBoundaryIs><LinearRing>" + coordinates(ring) +
           "</LinearRing></outerBoundaryIs></Polygon>";
}

// One ring is a Polygon; the pieces of a contour cut along the antimeridian
// a MultiGeometry, and a contour the flat map cannot hold an empty one (which
// GDAL's readers keep as a feature, as they do the GeoJSON's).
std::string geometry(const std::vector<MapRing>& rings) {
    if (rings.size() == 1) return polygon(rings.front());
    std::string out = "<MultiGeometry>";
    for (const MapRing& ring : rings) out += polygon(ring);
    return out + "</MultiGeometry>";
}

// The properties of the GeoJSON's features, by the same names.
std::string extendedData(const std::vector<std::pair<std::string, std::string>>& data) {
    std::string out = "<ExtendedData>";
    for (const auto& [name, value] : data)
        out += "<Data name=\"" + xml::escaped(name) + "\">" + element("value", value) + "</Data>";
    return out + "</ExtendedData>";
}

// A flat field's value as KML data holds it: a word without its quotes,
// a null as no value.
std::string dataValue(const FlatField& f) {
    if (f.value == "null") return {};
    // The size test keeps a lone quote from counting as both the opening and the closing one,
    // which would make the length given to substr wrap around. A number such as 12.5 has no quotes
    // and passes through unchanged.
    if (f.value.size() >= 2 && f.value.front() == '"' && f.value.back() == '"')
        return f.value.substr(1, f.value.size() - 2);
    return f.value;
}

// The point's figures as an HTML table for the reader's balloon: each
// row what the figure is, its value, and its name in ExtendedData; a null
// says what it means.
std::string pointTable(const std::vector<FlatField>& fields) {
    // The cells are escaped here, and element() escapes the finished table once more when it
    // becomes a description. The KML reader undoes the outer layer and gets HTML, in which a
    // label's own special characters are still escaped, so both layers are needed.
    std::string out = "<table><tr><th>figure</th><th>value</th><th>name</th></tr>";
    for (const FlatField& f : fields) {
        const std::string value = f.value == "null" ? "none: " + f.none : dataValue(f);
        out += "<tr><td>" + xml::escaped(f.label) + "</td><td>" + xml::escaped(value) + "</td><td>" +
               xml::escaped(f.key) + "</td></tr>";
    }
    return out + "</table>";
}

std::string lineString(const MapLine& line) {
    return "<LineString><tessellate>1</tessellate>" + coordinates(line) + "</LineString>";
}

// Style ids and the styleUrl references are both made here, which keeps them matching. The rate
// names the style, not the index: 300 R/HR gives contour-300.
std::string styleId(int i) { return "contour-" + std::to_string(kContourRates[i]); }

// A contour's length in words: "12.3 miles", "19.8 km".
std::string lengthText(catalogue::Figure figure, float miles, catalogue::Units units) {
    const bool metric = units.system == catalogue::Units::System::Metric;
    return plume::plainNumber(inUnits(figure, miles, units)) + (metric ? " km" : " miles");
}

std::string contourDescription(const FalloutContour& c, catalogue::Units units) {
    using catalogue::Figure;
    return "H+1 dose rate contour, idealized: " +
           lengthText(Figure::ContourDownwind, c.downwindMiles, units) + " downwind, " +
           lengthText(Figure::ContourWidth, c.widthMiles, units) + " wide, " +
           lengthText(Figure::ContourGzWidth, c.gzWidthMiles, units) + " wide at ground zero";
}

}  // namespace

// KML orders the bytes the other way round from HTML, so the digit pairs are picked from the back:
// 5 and 6 are blue, 3 and 4 green, 1 and 2 red. Clamping the opacity keeps alpha to two digits, so
// eight digits and the terminator fill the buffer exactly; a NaN becomes 0. "#08519c" at 1 gives
// ff9c5108, and "#333333" at 0.6 gives 99333333, since 0.6 * 255 is 153. The string must hold all
// seven characters.
std::string kmlColour(const char* rgb, double opacity) {
    char text[9];
    const long alpha = std::lround(std::fmin(1.0, std::fmax(0.0, opacity)) * 255);
    std::snprintf(text, sizeof text, "%02lx%c%c%c%c%c%c", alpha, rgb[5], rgb[6], rgb[3], rgb[4], rgb[1],
                  rgb[2]);
    return text;
}

std::string plumeKml(const Scenario& scenario, const EffectsResult& effects, const GroundZero& groundZero,
                     const std::optional<PointMark>& point, int decimals, UtcMilliseconds burstTime,
                     const Caveats& caveats, catalogue::Units units, double rateFactor) {
    using catalogue::Figure;
    const bool metric = units.system == catalogue::Units::System::Metric;
    const std::string windspeed = givenNumber(Figure::Windspeed, scenario.windMph, units);
    // Rounding, closing of rings and dropping of flattened parts are finished when this returns;
    // the code below writes its strings unchanged.
    const PlumeMap map = plumeMap(scenario, effects, groundZero, decimals, point);
    const std::string title = plumeTitleIn(scenario, effects, units);
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n<Document>\n" +
        element("name", title) + "\n" +
        element("description", "H+1 dose rates, idealized contours; the burst at " + isoTime(burstTime) +
                                   ", each arrival isochrone stamped with its time.\n" +
                                   provenanceText(caveats, units)) +
        "\n";
    // Each contour gets a style even when it has no rings, because its placemark is written all
    // the same and refers to it. The stroke is opaque; the fill lets the map show through.
    for (const MapContour& contour : map.contours)
        out += "<Style id=\"" + styleId(contour.index) + "\"><LineStyle><color>" +
               kmlColour(kContourStroke, 1) + "</color><width>" + std::to_string(kContourStrokeWidth) +
               "</width></LineStyle><PolyStyle><color>" +
               kmlColour(plume::kContourFills[contour.index], kContourFillOpacity) +
               "</color></PolyStyle></Style>\n";
    // The provenance again as data, after the styles as KML orders a
    // Document's elements: the version, the sources and each caveat by its id.
    std::vector<std::pair<std::string, std::string>> provenance{
        {"kestravo_version", std::string(programVersion())}};
    // The names count from 1 while the index counts from 0. A source for the units, if there is
    // one, takes the next number: after three sources it is kestravo_source_4.
    for (std::size_t i = 0; i < sources().size(); ++i)
        provenance.push_back({"kestravo_source_" + std::to_string(i + 1), std::string(sources()[i])});
    if (!unitsSource(units).empty())
        provenance.push_back(
            {"kestravo_source_" + std::to_string(sources().size() + 1), std::string(unitsSource(units))});
    // The position in applies is the numeric value of the Caveat, which is why the index can be
    // cast back to look up the text.
    for (std::size_t i = 0; i < kCaveatCount; ++i) {
        if (caveats.applies[i]) {
            const CaveatText c = caveatText(Caveat(i));
            provenance.push_back({"caveat_" + std::string(c.id), std::string(c.text)});
        }
    }
    out += extendedData(provenance) + "\n";

    out +=
        "<Placemark>" + element("name", "ground zero") +
        element("description", json::number(scenario.yieldKt) + " kilotons at " + windspeed +
                                   (metric ? " km/h" : " mph") + ", the fallout carried towards " +
                                   json::number(groundZero.bearingDeg) + " degrees (clockwise from north)") +
        extendedData({{"kind", "ground_zero"},
                      {"yield_kt", json::number(scenario.yieldKt)},
                      {std::string(catalogue::key(Figure::Windspeed, units)), windspeed},
                      {"bearing_deg", json::number(groundZero.bearingDeg)},
                      {"burst_time", isoTime(burstTime)}}) +
        "<Point><coordinates>" + map.groundZero.lon + "," + map.groundZero.lat +
        "</coordinates></Point></Placemark>\n";

    // The outermost contour first, as in the GeoJSON, so that every inner one
    // is drawn over it.
    out += "<Folder><name>contours</name>\n";
    for (const MapContour& contour : map.contours) {
        const int i = contour.index;
        // The map lists contours outermost first, so a place in that list is not the contour's
        // number. The stored index is what leads to the matching figures.
        const FalloutContour& c = effects.falloutContours[std::size_t(i)];
        std::vector<std::pair<std::string, std::string>> data{
            {"kind", "contour"},
            {std::string(catalogue::key(Figure::ContourDoseRate, units)), contourRateText(i, units)}};
        // At a factor of 1 the scaled rate would repeat the pattern's, so the entry is left out
        // and a consumer of the data has to cope without it.
        if (rateFactor != 1) data.emplace_back(scaledRateKey(units), scaledRateText(i, rateFactor, units));
        for (const NamedFigure& f : contourFigures(c, units))
            data.emplace_back(std::string(f.name), json::number(f.value));
        // No value for a map area the map cannot measure.
        data.emplace_back(catalogue::key(Figure::ContourArea, units),
                          json::number(inUnits(Figure::ContourArea, float(contour.areaSquareMiles), units)));
        data.emplace_back(
            catalogue::key(Figure::ContourMapArea, units),
            contour.mapAreaSquareMiles
                ? json::number(inUnits(Figure::ContourMapArea, float(*contour.mapAreaSquareMiles), units))
                : "");
        out += "<Placemark>" + element("name", contourMapName(i, rateFactor, units)) +
               element("description", contourDescription(c, units)) + "<styleUrl>#" + styleId(i) +
               "</styleUrl>" + extendedData(data) + geometry(contour.rings) + "</Placemark>\n";
    }
    out += "</Folder>\n";

    if (!map.isochrones.empty()) {
        out += "<Style id=\"isochrone\"><LineStyle><color>" + kmlColour(kIsochroneStroke, 1) +
               "</color><width>1</width></LineStyle></Style>\n<Folder><name>arrival isochrones</name>\n";
        for (const MapIsochrone& iso : map.isochrones) {
            const std::string hours = json::number(iso.hours);
            const catalogue::Quantity length = catalogue::Quantity::Length;
            // One text serves both the description and the data entry, so the two can't differ in
            // their digits.
            const std::string radius = json::number(iso.radiusMiles * catalogue::factor(length, units));
            std::string lines;
            // A cut at the antimeridian leaves several lines, and a Placemark takes one geometry,
            // so they are wrapped together below while a single line goes out bare. An isochrone
            // with no lines doesn't reach this point, as plumeMap() leaves it out.
            for (const MapLine& line : iso.lines) lines += lineString(line);
            // The stamp is the burst time plus the arrival hours: for a burst at 12:00, the 6 h
            // arc is stamped 18:00 the same day.
            out += "<Placemark>" + element("name", "arrival " + hours + " h") +
                   element("description", "The fallout arrives here " + hours + " h after the burst, " +
                                              radius + (metric ? " km" : " miles") + " from ground zero") +
                   "<TimeStamp><when>" + isoTime(hoursAfter(burstTime, iso.hours)) + "</when></TimeStamp>" +
                   "<styleUrl>#isochrone</styleUrl>" +
                   extendedData({{"kind", "isochrone"},
                                 {"arrival_h", hours},
                                 {"arrival_time", isoTime(hoursAfter(burstTime, iso.hours))},
                                 {"radius_" + std::string(catalogue::unitSuffix(length, units)), radius}}) +
                   (iso.lines.size() == 1 ? lines : "<MultiGeometry>" + lines + "</MultiGeometry>") +
                   "</Placemark>\n";
        }
        out += "</Folder>\n";
    }
    if (map.point) {
        // Its figures as the GeoJSON's properties, and again as a table.
        std::vector<std::pair<std::string, std::string>> data{{"kind", "point"}};
        for (const FlatField& f : map.point->fields) data.emplace_back(f.key, dataValue(f));
        out += "<Placemark>" + element("name", "point") +
               element("description", pointTable(map.point->fields)) + extendedData(data) +
               "<Point><coordinates>" + map.point->at.lon + "," + map.point->at.lat +
               "</coordinates></Point></Placemark>\n";
    }
    out += "</Document>\n</kml>\n";
    return out;
}

}  // namespace kestravo
