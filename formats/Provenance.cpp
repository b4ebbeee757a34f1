/*
 * Builds the self-description that the report formats attach to their figures, from constant
 * tables of caveats and sources. The same texts leave by three routes: a JSON member, plain lines
 * for a document's description, and CSV columns of true and false. Caveat flags arrive per answer
 * and are matched to the texts by position alone, so the table, the flags and the CSV columns
 * share one order. The JSON route copies its texts without escaping, which a compile-time check
 * makes possible, and keeps the assembled pieces for each layout and dose unit, so that a record
 * costs only a few appends.
 */
#include "formats/Provenance.h"

#include <array>

#include "formats/Json.h"

namespace kestravo {

namespace {

// Indexed by the Caveat value and by position in Caveats::applies: an entry's place must match its
// enumerator, or a flag would bring out another caveat's text. Each text ends with its own full
// stop, since provenanceText adds none.
constexpr std::array<CaveatText, kCaveatCount> kCaveats{{
    {"fusion_overestimate",
     "Above 200 kilotons the weapon must have a fusion component: its fallout is severely overestimated by "
     "the contours, which are those of a yield that is all fission."},
    {"one_psi_excess",
     "The 1 psi distance is far larger than the manual's surface-burst curve gives: 3.3 times at 20 kt and "
     "6.7 times at 1 Mt, the gap growing with the yield (it scales as W^0.51, not as the cube root)."},
    {"idealized_pattern",
     "The fallout contours are idealized patterns, for overall planning (§9.101): real patterns are "
     "irregular, and only a dose-rate meter tells the rate at a place."},
    {"complete_at_arrival",
     "The decay laws hold once the fallout at a place is complete (§9.148); it is taken as complete at its "
     "arrival, so the first hours' figures are less certain than the laws' 25 %. The t^-1.2 decay is an "
     "average: measured exponents ran from -0.9 to -2.0 (§9.151)."},
    {"decay_past_its_range",
     "A figure carries the t^-1.2 decay past 5000 h, the range it was fitted on (§9.146, §9.150): a stay "
     "with no end, or a latest exit marked by its _extrapolated key."},
}};

// Said with the sources when rates and doses are written in grays.
constexpr std::string_view kGrays =
    "Rates and doses in grays: 1 R is taken as 1 rad = 0.01 Gy, the manual's approximation for gamma rays "
    "in tissue";

// No closing full stop here: provenanceText adds it, while the JSON list takes the text as it
// stands.
constexpr std::array<std::string_view, 2> kSources{{
    "The effects and the fallout contours: closed-form scaling laws of the yield and the windspeed, the "
    "interactive program's figures (the model notes compare them with the manual's)",
    "The fallout over time, place and shelter: The Effects of Nuclear Weapons (1977): arrival §9.91, decay "
    "eq. 9.147.1, dose eq. 9.150.1, latest exit §9.152, from 0.5 to 5000 h (§9.146, §9.150), fission §9.94, "
    "terrain §9.95, shelters Table 9.120",
}};

// A text JSON writes as it is, between quotes: no quote, backslash or
// control character in it.
constexpr bool plainText(std::string_view text) {
    // The cast matters for "§": where char is signed its bytes are negative, and without the cast
    // would compare below 0x20 and be refused.
    for (const char c : text)
        if (c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20) return false;
    return true;
}
constexpr bool allPlain() {
    for (const CaveatText& c : kCaveats)
        if (!plainText(c.id) || !plainText(c.text)) return false;
    for (const std::string_view source : kSources)
        if (!plainText(source)) return false;
    if (!plainText(kGrays)) return false;
    return plainText(KESTRAVO_VERSION);
}
// A quote or backslash put into a text stops the build here instead of breaking the JSON of every
// record.
static_assert(allPlain(), "the provenance's texts are written without escapes");

// Does no escaping, so it may be given only texts that allPlain covers.
void appendQuoted(std::string& out, std::string_view text) {
    out += '"';
    out += text;
    out += '"';
}

}  // namespace

CaveatText caveatText(Caveat caveat) { return kCaveats[std::size_t(caveat)]; }

std::string_view programVersion() { return KESTRAVO_VERSION; }

std::span<const std::string_view> sources() { return kSources; }

// Commutative, and a default Caveats can start the fold over a drawing's rows, as PictureWriter
// does.
Caveats unionOf(const Caveats& a, const Caveats& b) {
    Caveats c = a;
    for (std::size_t i = 0; i < kCaveatCount; ++i) c.applies[i] = a.applies[i] || b.applies[i];
    return c;
}

namespace {

// The member's texts for one layout, written once: its start (the version
// and the sources, up to the caveats' "["), and each caveat's object.
struct ProvenanceJson {
    std::string start;
    std::array<std::string, kCaveatCount> caveats;
};

// The start is left open after "[" and the caveat objects carry no separators, because which of
// them follow, and which comes first, differs from answer to answer; appendProvenanceJson adds the
// commas and the closing.
ProvenanceJson provenanceJson(JsonMarks marks) {
    ProvenanceJson p;
    const auto quoted = [](std::string_view text) {
        std::string q;
        appendQuoted(q, text);
        return q;
    };
    const auto key = [&](std::string& out, std::string_view name) {
        out += '"';
        out += name;
        out += '"';
        out += marks.colon;
    };
    std::string& out = p.start;
    out += '{';
    key(out, "version");
    out += quoted(programVersion());
    out += marks.comma;
    key(out, "sources");
    out += '[';
    for (std::size_t i = 0; i < kSources.size(); ++i) {
        if (i > 0) out += marks.comma;
        out += quoted(kSources[i]);
    }
    // The gray approximation goes last in the list, so the common sources keep their places in
    // either unit.
    if (marks.units.dose == catalogue::Units::Dose::Gray) {
        out += marks.comma;
        out += quoted(kGrays);
    }
    out += ']';
    out += marks.comma;
    key(out, "caveats");
    out += '[';
    for (std::size_t i = 0; i < kCaveatCount; ++i) {
        std::string& c = p.caveats[i];
        c += '{';
        key(c, "id");
        c += quoted(kCaveats[i].id);
        c += marks.comma;
        key(c, "text");
        c += quoted(kCaveats[i].text);
        c += '}';
    }
    return p;
}

// Each layout's, in rad or in grays.
template <bool kLine, bool kGrays>
const ProvenanceJson& provenanceOf() {
    using catalogue::Units;
    // Built on the first call for this pair of arguments and kept until the program ends, so the
    // returned reference stays valid. In here kGrays is the template's flag and hides the text of
    // that name. The system of lengths is fixed, as provenanceJson reads only the dose unit.
    static const ProvenanceJson p =
        provenanceJson({kLine ? "," : ", ",
                        kLine ? ":" : ": ",
                        {Units::System::Us, kGrays ? Units::Dose::Gray : Units::Dose::Rad}});
    return p;
}

}  // namespace

void appendProvenanceJson(std::string& out, const Caveats& caveats, JsonMarks marks) {
    // Every record of a stream carries the member: its texts are escaped
    // once for each of the two layouts (one line, or pretty), when first used.
    const bool line = marks.comma == ",", grays = marks.units.dose == catalogue::Units::Dose::Gray;
    // Template arguments must be constants, so the two run-time flags are turned into one of four
    // instances here.
    const ProvenanceJson& p = line ? (grays ? provenanceOf<true, true>() : provenanceOf<true, false>())
                                   : (grays ? provenanceOf<false, true>() : provenanceOf<false, false>());
    out += p.start;
    // Tracks the first caveat written, not index 0: with only the second and fourth flags set, the
    // second goes out bare and the fourth after a comma.
    bool first = true;
    for (std::size_t i = 0; i < kCaveatCount; ++i) {
        if (!caveats.applies[i]) continue;
        if (!first) out += marks.comma;
        first = false;
        out += p.caveats[i];
    }
    // Closes the list and the object that the start opened; with no flag set the list is simply
    // empty.
    out += "]}";
}

std::string_view unitsSource(catalogue::Units units) {
    return units.dose == catalogue::Units::Dose::Gray ? kGrays : std::string_view();
}

std::string provenanceText(const Caveats& caveats, catalogue::Units units) {
    std::string out = "KESTRAVO " + std::string(programVersion()) + ".\n";
    for (const std::string_view source : kSources) out += "Source: " + std::string(source) + ".\n";
    if (!unitsSource(units).empty()) out += "Source: " + std::string(unitsSource(units)) + ".\n";
    for (std::size_t i = 0; i < kCaveatCount; ++i) {
        if (caveats.applies[i])
            out += "Caveat " + std::string(kCaveats[i].id) + ": " + std::string(kCaveats[i].text) + "\n";
    }
    return out;
}

// Walks the table in the order appendCaveatCsvCells walks the flags, which keeps the header above
// its cells; it begins ",caveat_fusion_overestimate,caveat_one_psi_excess".
std::string caveatCsvNames() {
    std::string names;
    for (const CaveatText& c : kCaveats) names += ",caveat_" + std::string(c.id);
    return names;
}

void appendCaveatCsvCells(std::string& out, const Caveats& caveats) {
    // Flags that are not set get a cell too, so every row has the same width.
    for (const bool applies : caveats.applies) out += applies ? ",true" : ",false";
}

}  // namespace kestravo
