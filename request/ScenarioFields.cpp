/*
 * Turns the texts of a scenario's values into checked inputs, and words the refusal when one does
 * not pass. The table kFields ties each figure to its option, its accepted range and its reader;
 * the lookups by key or option lead to an entry, whose reader writes into ScenarioInputs. Yield,
 * wind and degrees are judged as they are read, but fallout texts are only kept, so
 * readRecordFallout has to run after a record's fields are in. The judges and bands also serve the
 * ranges of a list, which are judged band by band.
 */
#include "request/ScenarioFields.h"

#include <algorithm>
#include <array>
#include <vector>
#include <utility>
#include <variant>
#include <charconv>
#include <cmath>

#include "console/Cp437.h"
#include "console/EntryReader.h"

namespace kestravo {
namespace {

// These sentences only describe the limits. The judging is done by judgeYield, judgeWind and the
// bounds passed to readDegrees, so a limit changed there has to be changed here too.
constexpr std::string_view kYieldRange = "the yield must be above 0 and below 200000 kilotons";
constexpr std::string_view kWindRange = "the windspeed must be 8 to 45 mph, or 0 for the default 15";
// The same bounds times 1.609344, exactly.
constexpr std::string_view kWindRangeKmh =
    "the windspeed must be 12.874752 to 72.42048 km/h, or 0 for the default 24.14016";
constexpr std::string_view kLatitudeRange = "the latitude must be from -90 to 90 degrees";
constexpr std::string_view kLongitudeRange = "the longitude must be from -180 to 180 degrees";
constexpr std::string_view kBearingRange = "the bearing must be from 0 to 360 degrees";

std::string_view trimmed(std::string_view text) {
    const std::size_t from = text.find_first_not_of(" \t");
    if (from == std::string_view::npos) return {};
    return text.substr(from, text.find_last_not_of(" \t") - from + 1);
}

using catalogue::Figure;

// A fallout key: its text is kept for the option's reader
// (readRecordFallout), and the units of those that have them with it.
template <Figure figure, std::optional<std::string> FalloutOptionTexts::*text>
void keepFalloutText(std::string_view value, catalogue::Units units, ScenarioInputs& into) {
    into.falloutTexts.*text = std::string(value);
    // Without this flag readRecordFallout returns at once and the text just kept would go unread.
    into.falloutGiven = true;
    if constexpr (figure == Figure::DoseLimit) into.falloutUnits.doseLimit = units;
    if constexpr (figure == Figure::RateBelow) into.falloutUnits.rateBelow = units;
}

// For the options that take two values where a record has a key for each: the halves are kept
// apart and joined up only in readRecordFallout. Their units are kept per half, so the two
// distances of a point may come in different units.
template <Figure figure, std::optional<std::string> FalloutOptionTexts::*half>
void keepHalf(std::string_view value, catalogue::Units units, ScenarioInputs& into) {
    into.falloutTexts.*half = std::string(value);
    into.falloutGiven = true;
    // An end given after an empty one takes its place; otherwise readRecordFallout would overwrite
    // it with "inf".
    if constexpr (figure == Figure::StayEnd) into.stayEndOpen = false;
    if constexpr (figure == Figure::PointDownwind) into.falloutUnits.downwind = units;
    if constexpr (figure == Figure::PointCrosswind) into.falloutUnits.crosswind = units;
}

constexpr std::string_view kFalloutRange = "as its option";

// An entry's position is its identity: fieldIndex derives it from the address, and RecordKeys is
// laid out by it. The array's size is fixed by kFieldCount, and too short a list would still
// compile with a null reader at the end, so the two change together. Where two entries share an
// option, the earlier is the one fieldWithOption finds.
const std::array<ScenarioField, kFieldCount> kFields = {{
    {Figure::YieldKt, "--yield", kYieldRange,
     [](std::string_view text, catalogue::Units, ScenarioInputs& into) {
         // The reader throws before anything is assigned, so a refused yield leaves both the old
         // value and yieldGiven as they were.
         into.scenario.yieldKt = readYield(text);
         into.yieldGiven = true;
     }},
    {Figure::Windspeed, "--wind", kWindRange,
     [](std::string_view text, catalogue::Units units, ScenarioInputs& into) {
         // km/h converted once, from the decimal given in double precision:
         // the metric reports' windspeed_kmh reads back to the very mph.
         into.scenario.windMph = units.system == catalogue::Units::System::Metric
                                     ? judgedWind(windMphOfKmh(readEntryExact(text)))
                                     : readWind(text);
     }},
    {Figure::Latitude, "--at", kLatitudeRange,
     [](std::string_view text, catalogue::Units, ScenarioInputs& into) {
         into.groundZero.latitudeDeg = readDegrees(text, -90, 90);
         into.latitudeGiven = true;
     }},
    {Figure::Longitude, "--at", kLongitudeRange,
     [](std::string_view text, catalogue::Units, ScenarioInputs& into) {
         into.groundZero.longitudeDeg = readDegrees(text, -180, 180);
         into.longitudeGiven = true;
     }},
    {Figure::Bearing, "--bearing", kBearingRange,
     [](std::string_view text, catalogue::Units, ScenarioInputs& into) {
         into.groundZero.bearingDeg = readDegrees(text, 0, 360);
     }},
    {Figure::Time, "--time", kFalloutRange, keepFalloutText<Figure::Time, &FalloutOptionTexts::time>},
    {Figure::StayStart, "--stay", kFalloutRange, keepHalf<Figure::StayStart, &FalloutOptionTexts::stayStart>},
    {Figure::StayEnd, "--stay", kFalloutRange, keepHalf<Figure::StayEnd, &FalloutOptionTexts::stayEnd>},
    {Figure::DoseLimit, "--dose-limit", kFalloutRange,
     keepFalloutText<Figure::DoseLimit, &FalloutOptionTexts::doseLimit>},
    {Figure::StayFor, "--stay-for", kFalloutRange,
     keepFalloutText<Figure::StayFor, &FalloutOptionTexts::stayFor>},
    {Figure::RateBelow, "--rate-below", kFalloutRange,
     keepFalloutText<Figure::RateBelow, &FalloutOptionTexts::rateBelow>},
    {Figure::FissionFraction, "--fission", kFalloutRange,
     keepFalloutText<Figure::FissionFraction, &FalloutOptionTexts::fission>},
    {Figure::TerrainFactor, "--terrain", kFalloutRange,
     keepFalloutText<Figure::TerrainFactor, &FalloutOptionTexts::terrain>},
    {Figure::Shelter, "--shelter", kFalloutRange,
     keepFalloutText<Figure::Shelter, &FalloutOptionTexts::shelter>},
    {Figure::PointDownwind, "--point", kFalloutRange,
     keepHalf<Figure::PointDownwind, &FalloutOptionTexts::pointDown>},
    {Figure::PointCrosswind, "--point", kFalloutRange,
     keepHalf<Figure::PointCrosswind, &FalloutOptionTexts::pointCross>},
    {Figure::PointLat, "--point-at", kFalloutRange,
     keepHalf<Figure::PointLat, &FalloutOptionTexts::pointLat>},
    {Figure::PointLon, "--point-at", kFalloutRange,
     keepHalf<Figure::PointLon, &FalloutOptionTexts::pointLon>},
}};

}  // namespace

std::span<const ScenarioField> scenarioFields() { return kFields; }

// Pointer arithmetic, so the field must be a reference into kFields itself, as the lookups here
// return; a copy of an entry would give a meaningless index.
std::size_t fieldIndex(const ScenarioField& field) { return std::size_t(&field - kFields.data()); }

std::string readRecordFallout(ScenarioInputs& inputs, const RecordKeys& keys) {
    // With no fallout key in the record, inputs.fallout stays as it was.
    if (!inputs.falloutGiven) return {};
    FalloutOptionTexts& texts = inputs.falloutTexts;
    // The program's own point, given both ways: by its place on the map
    // around a ground zero known, or else by its distances along the wind.
    if (inputs.pointWritten && (texts.pointLat || texts.pointLon) && (texts.pointDown || texts.pointCross)) {
        // Only one pair may survive. The distances can go only when both halves of ground zero are
        // known, since a latitude alone does not place the point on the map.
        if (inputs.latitudeGiven && inputs.longitudeGiven) {
            texts.pointDown.reset();
            texts.pointCross.reset();
        } else {
            texts.pointLat.reset();
            texts.pointLon.reset();
        }
    }
    // A record's point or place replaces the command line's other one.
    if (texts.pointDown || texts.pointCross) texts.pointAt.reset();
    if (texts.pointLat || texts.pointLon) texts.point.reset();
    // A stay with no end, as the reports write it: its start beside an end
    // left empty or null.
    if (inputs.stayEndOpen && texts.stayStart) texts.stayEnd = "inf";
    FalloutKeys falloutKeys;
    for (const ScenarioField& field : kFields) {
        // The test skips the figures FalloutKeys has no place for. A field the record did not give
        // leaves an empty key.
        if (std::string_view* key = falloutKeys.of(field.figure)) *key = keys[fieldIndex(field)];
    }
    const bool placed = inputs.latitudeGiven && inputs.longitudeGiven;
    auto read =
        readFalloutOptions(texts, placed ? std::optional<GroundZero>(inputs.groundZero) : std::nullopt,
                           inputs.falloutUnits, falloutKeys);
    // The reader hands back either an error's text or a request. On an error inputs.fallout is
    // left untouched.
    if (auto* line = std::get_if<std::string>(&read)) return *line;
    inputs.fallout = std::get<FalloutRequest>(std::move(read));
    return {};
}

namespace {
// Every field's key in every unit system, sorted, with the first units it is
// the key of (a key without a unit is the same in all). Built once.
struct KeyedField {
    std::string_view key;
    const ScenarioField* field;
    catalogue::Units units;
    bool operator<(const KeyedField& other) const { return key < other.key; }
};
const std::vector<KeyedField>& keyedFields() {
    static const std::vector<KeyedField> keys = [] {
        std::vector<KeyedField> made;
        // The order of the unit systems matters: the stable sort keeps equal keys in the order
        // they were added and unique keeps the first, so a key shared by all systems carries the
        // first system's units.
        for (const catalogue::Units in : catalogue::kEveryUnits)
            for (const ScenarioField& field : kFields) made.push_back({field.key(in), &field, in});
        std::stable_sort(made.begin(), made.end());
        made.erase(std::unique(made.begin(), made.end(),
                               [](const KeyedField& a, const KeyedField& b) { return a.key == b.key; }),
                   made.end());
        return made;
    }();
    return keys;
}
}  // namespace

const ScenarioField* fieldWithKey(std::string_view key, catalogue::Units* units) {
    const std::vector<KeyedField>& keys = keyedFields();
    // The order compares keys alone, so the probe needs neither a field nor units. lower_bound
    // gives the first key not below the one sought, hence the test for equality after it.
    const auto found = std::lower_bound(keys.begin(), keys.end(), KeyedField{key, nullptr, {}});
    if (found == keys.end() || found->key != key) return nullptr;
    if (units != nullptr) *units = found->units;
    return found->field;
}

std::string_view rangeIn(const ScenarioField& field, catalogue::Units units) {
    if (field.figure == Figure::Windspeed && units.system == catalogue::Units::System::Metric)
        return kWindRangeKmh;
    return field.range;
}

void readNone(const ScenarioField& field, ScenarioInputs& into) {
    // Any other field is left as it is, so a value already held, such as the command line's, still
    // stands.
    if (field.figure != Figure::StayEnd) return;
    // Drops an end held from before, which would otherwise close the stay. readRecordFallout
    // writes the open end only if there is a start beside it.
    into.falloutTexts.stayEnd.reset();
    into.stayEndOpen = true;
    into.falloutGiven = true;
}

const ScenarioField& fieldWithOption(std::string_view option) {
    for (const ScenarioField& field : kFields) {
        if (field.option == option) return field;
    }
    // An unknown option gets the yield's entry, so the result does not tell whether the option was
    // found.
    return kFields.front();
}

namespace {
NumberReading entryReading(std::string_view text) {
    // Blank text is caught first to be named as empty rather than as not a number.
    if (trimmed(text).empty()) throw ValueRefusal{"empty value"};
    const NumberReading reading = readNumberEntry(text);
    const char* refusal = refusalMessage(reading.outcome);
    if (refusal == nullptr) return reading;
    // A refusal without a message of its own is still a refusal: only a null pointer means the
    // number was accepted.
    throw ValueRefusal{*refusal != '\0' ? std::string("not a number (") + refusal + ")" : "not a number"};
}
}  // namespace

float readEntryNumber(std::string_view text) { return entryReading(text).value; }
double readEntryExact(std::string_view text) { return entryReading(text).exact; }

float judgedYield(float yieldKt) {
    switch (judgeYield(yieldKt)) {
    case YieldVerdict::NotPositive:
        throw ValueRefusal{"not above 0"};
    case YieldVerdict::Refused:
        throw ValueRefusal{"too large"};
    case YieldVerdict::Accepted:
    // A yield that merely earns a warning passes; nothing here reports the warning.
    case YieldVerdict::Warned:
        break;
    }
    return yieldKt;
}

float judgedWind(float windMph) {
    // The default is put in before the judging, as 0 itself would be below the lowest windspeed.
    // The caller gets the default back, not the 0.
    windMph = windWithDefault(windMph);
    switch (judgeWind(windMph)) {
    case WindVerdict::TooHigh:
        throw ValueRefusal{"too high"};
    case WindVerdict::TooLow:
        throw ValueRefusal{"too low"};
    case WindVerdict::Accepted:
        break;
    }
    return windMph;
}

// judgeEvery only compares bands for equality while halving, so what counts is that the yields of
// one band lie side by side.
int yieldBand(float yieldKt) {
    // The verdicts are declared in the order of the yields they judge.
    return int(judgeYield(yieldKt));
}

int windBand(float windMph) {
    // 0 passes while the values on both sides of it are refused, so it needs a band of its own.
    // The range 0:20:5 gives the bands 1, 2, 3, 3, 3: judgeEvery passes 0, then refuses 5 as too
    // low.
    if (windMph == 0) return 1;  // the default
    if (windMph < 0) return 0;
    switch (judgeWind(windMph)) {
    case WindVerdict::TooLow:
        return 2;
    case WindVerdict::Accepted:
        return 3;
    case WindVerdict::TooHigh:
        break;
    }
    return 4;
}

double decimalOf(float value) {
    char text[64];
    const auto written = std::to_chars(text, text + sizeof text, value);
    // Widening alone would keep the single's error: 0.1 would become 0.10000000149. Read back from
    // the text "0.1" it is the double nearest 0.1. The widened value remains only if the reading
    // fails.
    double decimal = value;
    std::from_chars(text, written.ptr, decimal);
    return decimal;
}

float windMphOfKmh(double windKmh) {
    // Rounded to single once, after the division; rounding the km/h first could end on a
    // neighbouring single. 24.14016 km/h comes out as 15 mph.
    return float(windKmh /
                 catalogue::factor(catalogue::Quantity::Speed, {catalogue::Units::System::Metric, {}}));
}

float readYield(std::string_view text) { return judgedYield(readEntryNumber(text)); }
float readWind(std::string_view text) { return judgedWind(readEntryNumber(text)); }

// Decimal degrees in double precision (a single's 24 bits would move a point
// on the map by up to a metre).
double readDegrees(std::string_view text, double low, double high) {
    std::string_view digits = trimmed(text);
    if (digits.empty()) throw ValueRefusal{"empty value"};
    // from_chars takes no leading plus sign, so it is dropped here.
    if (digits.starts_with('+')) digits.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The whole text must be used up, so "12x" is refused, and so is a lone "+". from_chars also
    // reads "inf" and "nan", which the test for a finite value turns away; a NaN would slip
    // through the comparisons with the bounds below.
    if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size() ||
        !std::isfinite(value))
        throw ValueRefusal{"not a number"};
    if (value < low || value > high) throw ValueRefusal{"out of range"};
    return value;
}

std::string shortestText(float value) {
    char text[64];
    // Plain digits where they are few ("100000", not "1e+05").
    const bool plain = std::abs(value) >= 1e-4f && std::abs(value) < 1e7f;
    const auto [end, error] = plain ? std::to_chars(text, text + sizeof text, value, std::chars_format::fixed)
                                    : std::to_chars(text, text + sizeof text, value);
    return error == std::errc{} ? std::string(text, end) : std::string("?");
}

void appendEscaped(std::string& out, std::string_view text, std::string_view hexPrefix, char alsoEscaped,
                   bool delete_) {
    static constexpr char kHex[] = "0123456789abcdef";
    for (const char ch : text) {
        // Unsigned, so that bytes from 0x80 up do not compare as negative and get escaped as
        // controls where char is signed.
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            // Comes before the test for alsoEscaped, so passing '\0' there means no extra
            // character: a NUL byte is already escaped here.
            if (c < 0x20 || (delete_ && c == 0x7f)) {
                out += hexPrefix;
                out += kHex[c >> 4];
                out += kHex[c & 15];
            } else if (ch == alsoEscaped) {
                out += '\\';
                out += ch;
            } else {
                out += ch;
            }
        }
    }
}

std::string quotedValue(std::string_view text) { return "'" + escapedText(text) + "'"; }

// The bytes of a C1 control at the start of `text` (U+0080 to U+009F, or a
// byte 0x80 to 0x9F that is no part of a UTF-8 sequence), which some
// terminals act on as they do on ESC; 0 for anything else. Of any other
// byte at or above 0x80, how far it reaches is in `length`.
std::size_t c1Control(std::string_view text, std::size_t& length) {
    const auto first = static_cast<unsigned char>(text[0]);
    const cp437::Utf8Step step = cp437::decodeUtf8(text);
    // escapedText calls this only for bytes from 0x80 up, where a valid sequence has at least two
    // bytes. A shorter step is a stray byte, counted as 1 so that the scan moves on.
    const bool malformed = step.length <= 1;
    length = malformed ? 1 : step.length;
    if (malformed) return first >= 0x80 && first <= 0x9f ? 1 : 0;
    return step.codePoint >= 0x80 && step.codePoint <= 0x9f ? step.length : 0;
}

std::string escapedText(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    std::size_t run = 0;  // bytes before a C1 control, escaped as C0 ones are
    while (run < text.size()) {
        if (static_cast<unsigned char>(text[run]) < 0x80) {
            ++run;
            continue;
        }
        std::size_t length = 0;
        const std::size_t control = c1Control(text.substr(run), length);
        if (control == 0) {
            // Steps over the whole sequence, as its later bytes can lie in 0x80 to 0x9F: the euro
            // sign is E2 82 AC, and its 82 taken alone would be escaped as a stray control.
            run += length;
            continue;
        }
        // The bytes before the control go out first, to keep the order. For "a", C2 9B, "b" this
        // writes a, the loop below \xc2\x9b, and the call after the scan b.
        appendEscaped(out, text.substr(0, run), "\\x", '\0', true);
        for (const char c : text.substr(run, control)) {
            out += "\\x";
            // The cast comes before the shift, as a negative char would index before the start of
            // kHex.
            out += kHex[static_cast<unsigned char>(c) >> 4];
            out += kHex[c & 15];
        }
        text.remove_prefix(run + control);
        run = 0;
    }
    appendEscaped(out, text, "\\x", '\0', true);
    return out;
}

// Takes the value as it was given, since quotedValue does the escaping; text escaped beforehand
// would have its backslashes doubled. The windspeed 60 under --wind gives "--wind '60': too high;
// " and then the range.
std::string refusalLine(std::string_view where, std::string_view text, const ValueRefusal& refusal,
                        std::string_view range) {
    return std::string(where) + " " + quotedValue(text) + ": " + refusal.problem + "; " + std::string(range);
}

}  // namespace kestravo
