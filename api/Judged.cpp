/*
 * Reads a public question into the model's inputs by writing its numbers as text and giving them
 * to the readers of the scenario fields. judged is the way in for answers and judgedInputs for
 * reports and maps; a question with only a yield and a windspeed skips the field readers where it
 * can. The keys of the given options are collected on the way, and readRecordFallout then judges
 * them together. A refusal at any step leaves as Error, with the reader's own wording.
 */
#include "api/Judged.h"

#include <cfloat>
#include <charconv>
#include <cmath>

#include "kestravo/Error.h"

namespace kestravo::api {

std::string valueText(double value) {
    // NaN and the infinities are spelled out here, so a NaN's sign is dropped and the text does
    // not depend on the library.
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    char text[400];
    // Plain digits where they are few ("200000", not "2e+05"), as a person writes them.
    const double size = std::fabs(value);
    // Zero needs its own test because it lies below 1e-4. 200000 falls in the plain range and
    // gives "200000"; 1e-07 falls outside and takes the shortest form, with an exponent.
    const bool plain = size == 0 || (size >= 1e-4 && size < 1e16);
    const auto [end, error] = plain ? std::to_chars(text, text + sizeof text, value, std::chars_format::fixed)
                                    : std::to_chars(text, text + sizeof text, value);
    return error == std::errc{} ? std::string(text, end) : std::string("nan");
}

namespace {

using catalogue::Figure;

// One value by its key's reader, as a record's cell: refused under its key.
void give(Figure figure, std::string_view text, ScenarioInputs& inputs, RecordKeys* keys = nullptr) {
    const ScenarioField* field = fieldWithKey(catalogue::inputKey(figure));
    try {
        field->read(text, inputs);
    } catch (const ValueRefusal& refusal) {
        throw Error(refusalLine(field->key(), text, refusal, field->range));
    }
    if (keys != nullptr) (*keys)[fieldIndex(*field)] = field->key();
}

// An option left empty touches neither the inputs nor the keys, so it counts as not given.
void give(Figure figure, const std::optional<double>& value, ScenarioInputs& inputs, RecordKeys& keys) {
    if (value) give(figure, valueText(*value), inputs, &keys);
}

// A yield or a windspeed: the entry rules read a number's text into double
// precision, then single, so a finite value in the single range is the
// single nearest it, judged at once; any other, or one refused, goes by its
// text, for the same refusal in the same words.
float judgedValue(Figure figure, double value, float (*judge)(float)) {
    // The range is tested before the cast because converting a double beyond the range of float is
    // undefined. A refusal is swallowed here on purpose: the text path below meets the same value
    // and throws it with its message.
    if (std::isfinite(value) && std::fabs(value) <= double(FLT_MAX)) {
        try {
            return judge(float(value));
        } catch (const ValueRefusal&) {
        }
    }
    ScenarioInputs inputs;
    give(figure, valueText(value), inputs);
    return figure == Figure::YieldKt ? inputs.scenario.yieldKt : inputs.scenario.windMph;
}

// Must name every option that judgedInputs reads. One left out would be ignored without a word
// when it is the only one given, because judged would take the short way.
bool asksMore(const Question& q) {
    return q.groundZero || q.timeH || q.stayStartH || q.stayEndH || q.doseLimitRad || q.stayForH ||
           q.rateBelowRPerHr || q.fissionFraction || q.terrainFactor || q.shelter || q.pointDownwindMiles ||
           q.pointCrosswindMiles || q.pointLat || q.pointLon;
}

}  // namespace

ScenarioInputs judgedInputs(const Question& question) {
    ScenarioInputs inputs;
    RecordKeys keys{};
    inputs.scenario.yieldKt = judgedValue(Figure::YieldKt, question.yieldKt, judgedYield);
    inputs.yieldGiven = true;
    inputs.scenario.windMph = judgedValue(Figure::Windspeed, question.windspeedMph, judgedWind);
    // Ground zero's three values go in without noting their keys, unlike the options below.
    if (const auto& gz = question.groundZero) {
        give(Figure::Latitude, valueText(gz->latitudeDeg), inputs);
        give(Figure::Longitude, valueText(gz->longitudeDeg), inputs);
        give(Figure::Bearing, valueText(gz->bearingDeg), inputs);
    }
    give(Figure::Time, question.timeH, inputs, keys);
    give(Figure::StayStart, question.stayStartH, inputs, keys);
    give(Figure::StayEnd, question.stayEndH, inputs, keys);
    give(Figure::DoseLimit, question.doseLimitRad, inputs, keys);
    give(Figure::StayFor, question.stayForH, inputs, keys);
    give(Figure::RateBelow, question.rateBelowRPerHr, inputs, keys);
    give(Figure::FissionFraction, question.fissionFraction, inputs, keys);
    give(Figure::TerrainFactor, question.terrainFactor, inputs, keys);
    if (question.shelter) give(Figure::Shelter, *question.shelter, inputs, &keys);
    give(Figure::PointDownwind, question.pointDownwindMiles, inputs, keys);
    give(Figure::PointCrosswind, question.pointCrosswindMiles, inputs, keys);
    give(Figure::PointLat, question.pointLat, inputs, keys);
    give(Figure::PointLon, question.pointLon, inputs, keys);
    // Has to come after all the options, since it works on the inputs and keys gathered above. An
    // empty line means accepted; anything else is the refusal's text.
    if (const std::string line = readRecordFallout(inputs, keys); !line.empty()) throw Error(line);
    return inputs;
}

kestravo::Question judged(const Question& question) {
    kestravo::Question judged;
    // On this short way ground zero and the fallout request keep their defaults. Within this
    // function the name judged means the result, not the function.
    if (!asksMore(question)) {
        judged.scenario = {judgedValue(Figure::YieldKt, question.yieldKt, judgedYield),
                           judgedValue(Figure::Windspeed, question.windspeedMph, judgedWind)};
        return judged;
    }
    ScenarioInputs inputs = judgedInputs(question);
    judged.scenario = inputs.scenario;
    judged.groundZero = inputs.groundZero;
    judged.fallout = std::move(inputs.fallout);
    return judged;
}

}  // namespace kestravo::api
