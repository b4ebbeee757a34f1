// The inputs of one scenario and the one reader of each: an option on the
// command line and a column or key of a scenario file go through the same
// reader, so a value means the same and is refused for the same reasons
// wherever it is given, under the option or the key it was given by.
//
// Numbers are read as the dialogue reads a typed number (readNumberEntry) and
// judged by its rules (Scenario.h); map positions as decimal degrees.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "model/Scenario.h"
#include "plume/Sphere.h"
#include "request/Catalogue.h"
#include "request/FalloutOptions.h"

namespace kestravo {

// The inputs of one scenario, as the options and the records give them.
struct ScenarioInputs {
    Scenario scenario;
    bool yieldGiven = false;
    GroundZero groundZero;  // where a map puts the plume, and around which --point-at lies
    bool latitudeGiven = false, longitudeGiven = false;
    // The fallout over time, place and shelter: read from the texts of its
    // options (FalloutOptions.h), a record's values over the command line's.
    FalloutRequest fallout;
    FalloutOptionTexts falloutTexts;
    // A record's stay_end_h given empty or null: beside its stay_start_h,
    // the stay has no end, as the reports write it.
    bool stayEndOpen = false;
    // The record is the program's own output, whose point carries its
    // distances along the wind and, when given on the map, its latitude and
    // longitude: read by the latter when ground zero is known.
    bool pointWritten = false;
    bool falloutGiven = false;          // a record gave a fallout key
    std::vector<CarriedValue> carried;  // a record's values carried to its output
    // The units of the options' values (--units, --dose-unit), and so of
    // the reports; each converted once on reading.
    catalogue::Units units;
    // Those of each of the fallout's values: a record's keys carry their
    // own (point_downwind_km, dose_limit_gy).
    FalloutUnits falloutUnits;
};

// The number of fields (scenarioFields()).
inline constexpr std::size_t kFieldCount = 18;
// The key each field was given under in one record, as written
// ("windspeed_kmh", "point.downwind_km", "shelter_name"), by the field's
// place in scenarioFields(); "" for a field the record did not give.
using RecordKeys = std::array<std::string_view, kFieldCount>;

// The fallout request of a record that gave fallout keys, read by the
// options' own reader, a value the record gave refused under its key in
// `keys`; the error's text otherwise ("" when none).
std::string readRecordFallout(ScenarioInputs& inputs, const RecordKeys& keys);

// What is wrong with a value; the refusal's line adds where it was given,
// the value itself and what is accepted.
struct ValueRefusal {
    std::string problem;
};

struct ScenarioField {
    catalogue::Figure figure;  // its column or key in a scenario file is the figure's
    std::string_view key(catalogue::Units units = {}) const { return catalogue::inputKey(figure, units); }
    std::string_view option;  // the option that gives it
    std::string_view range;   // what it accepts, for the refusals (see rangeIn)
    // Reads one value, given in `units`, into the inputs; throws ValueRefusal.
    void (*readIn)(std::string_view text, catalogue::Units units, ScenarioInputs& into);
    // The same in the units of the inputs' options.
    void read(std::string_view text, ScenarioInputs& into) const { readIn(text, into.units, into); }
};

// Every field, in the reports' order.
std::span<const ScenarioField> scenarioFields();
// Its place in scenarioFields().
std::size_t fieldIndex(const ScenarioField& field);
// The field of a key in any unit system (windspeed_mph or windspeed_kmh),
// and the units its value is given in; nullptr for none.
const ScenarioField* fieldWithKey(std::string_view key, catalogue::Units* units = nullptr);
// What the field accepts, said in the units its values are given in.
std::string_view rangeIn(const ScenarioField& field, catalogue::Units units);
// A record's empty cell or null: as if the key were not there, but for
// stay_end_h, where it is the stay's open end.
void readNone(const ScenarioField& field, ScenarioInputs& into);
const ScenarioField& fieldWithOption(std::string_view option);

// One yield or windspeed by the entry rules and the dialogue's verdicts (0
// is the default windspeed); throw ValueRefusal.
float readYield(std::string_view text);
float readWind(std::string_view text);
// A number by the entry rules alone; throws ValueRefusal.
float readEntryNumber(std::string_view text);
// The same before it is rounded to single precision.
double readEntryExact(std::string_view text);
// A yield or windspeed already read, judged; throw ValueRefusal.
float judgedYield(float yieldKt);
float judgedWind(float windMph);
// A windspeed given in km/h, in mph: converted once, from the decimal in
// double precision (0 stays the default).
float windMphOfKmh(double windKmh);
// The bands of values those judges tell apart, numbered in the order of the
// values: a range of values is judged one band at a time.
int yieldBand(float yieldKt);
int windBand(float windMph);
// Decimal degrees in [low, high], blanks around them allowed; throws
// ValueRefusal.
double readDegrees(std::string_view text, double low, double high);

// The decimal number a single was read from, as near as a double holds it:
// the single's shortest text read back in double precision, so that steps of
// 0.1 add up to 0.9 and not to the single nearest 0.9 + 8e-9.
double decimalOf(float value);

// The shortest text that reads back as the same single, as a person would
// write it ("300", "0.5"), for the messages.
std::string shortestText(float value);

// The text with backslashes and control characters as escapes (\t, \n, \r,
// \\, and `hexPrefix` with two hex digits for the others); `alsoEscaped` is
// one more character (not a control character) written with a backslash
// before it, and DEL counts as a control character when `delete_` is set. JSON's strings and the messages'
// values share it.
void appendEscaped(std::string& out, std::string_view text, std::string_view hexPrefix, char alsoEscaped,
                   bool delete_);

// The text with backslashes and control characters written as escapes (\t,
// \n, \r, \\, \xHH), so that a message stays one line and a terminal shown
// it acts on none of it: C0, DEL and C1 (U+0080 to U+009F as \xc2\xHH, and
// bytes 0x80 to 0x9F outside a UTF-8 sequence as \xHH). quotedValue puts it
// between single quotes.
std::string escapedText(std::string_view text);
std::string quotedValue(std::string_view text);
// The refusal's line without the program's name: "WHERE 'VALUE': PROBLEM; RANGE".
std::string refusalLine(std::string_view where, std::string_view text, const ValueRefusal& refusal,
                        std::string_view range);

}  // namespace kestravo
