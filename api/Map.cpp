/*
 * Draws the fallout plume for a public question, either as bare rings of coordinates or as the
 * GeoJSON and SVG texts of the command line's reports. The two texts come from report, which
 * builds a request and runs the report writer into strings; contourRings works out the effects and
 * calls the plume code directly. Both ways read the question through judgedInputs, so they refuse
 * the same values, and failures are thrown as Error.
 */
#include "kestravo/Map.h"

#include "api/Judged.h"
#include "formats/Reports.h"
#include "formats/Writer.h"
#include "kestravo/Error.h"
#include "plume/Outline.h"
#include "plume/Sphere.h"
#include "request/Ranges.h"

namespace kestravo::api {

namespace {

constexpr std::string_view kNeedsGroundZero = "--format geojson needs --at LAT,LON";

// The report the command line writes for the question in `format`: its run
// over the one scenario, read as the command line reads its options.
std::string report(const Question& question, ReportFormat format) {
    ReportRequest request;
    request.defaults = judgedInputs(question);
    // Yield and windspeed go in as lists of one item, in text form, so the run covers exactly one
    // scenario.
    addListItems(request.yields, valueText(question.yieldKt));
    addListItems(request.winds, valueText(question.windspeedMph));
    request.format = format;
    request.quiet = true;
    StringSink output, messages;
    if (writeReport(request, nullptr, output, messages) != ReportEnd::Done) {
        // Only the first line of the messages is kept, without the program's name: "kestravo: bad
        // value" becomes "bad value". The number 10 is the length of that prefix and must change
        // with it.
        std::string_view line = messages.text;
        if (line.starts_with("kestravo: ")) line.remove_prefix(10);
        throw Error(std::string(line.substr(0, line.find('\n'))));
    }
    // The move is written out because a member of a local object would otherwise be copied.
    return std::move(output.text);
}

}  // namespace

LonLat destination(LonLat from, double bearingDeg, double distanceMiles) {
    const plume::LonLat to = plume::destination({from.lon, from.lat}, bearingDeg, distanceMiles);
    return {to.lon, to.lat};
}

// The result is indexed by contour, in the model's order, and a contour can have several rings or
// none. Ground zero is tested first, since without it the inputs hold only a default position.
std::array<std::vector<Ring>, kContourCount> contourRings(const Question& question) {
    if (!question.groundZero) throw Error(std::string(kNeedsGroundZero));
    const ScenarioInputs inputs = judgedInputs(question);
    const EffectsResult effects = kestravo::effectsOf(inputs.scenario);
    std::array<std::vector<Ring>, kContourCount> rings;
    for (int i = 0; i < kContourCount; ++i) {
        const auto outline = plume::contourOutline(effects.falloutContours[i], plume::mapLimitMiles());
        for (const plume::Ring& ring : plume::mapRings(outline, inputs.groundZero)) {
            // The reference stays valid because nothing is added to rings[i] until this ring's
            // points are all in.
            Ring& out = rings[i].emplace_back();
            for (const plume::LonLat& p : ring) out.push_back({p.lon, p.lat});
        }
    }
    return rings;
}

std::string geojson(const Question& question) {
    if (!question.groundZero) throw Error(std::string(kNeedsGroundZero));
    return report(question, ReportFormat::GeoJson);
}

// Unlike the GeoJSON, this has no need of a ground zero, so none is asked for.
std::string svg(const Question& question) { return report(question, ReportFormat::Svg); }

}  // namespace kestravo::api
