#include "formats/Reports.h"

#include "formats/EffectsPage.h"
#include "formats/FalloutPage.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <variant>

#include "formats/Figures.h"
#include "formats/Json.h"
#include "formats/PlumeGeoJson.h"
#include "formats/PlumeHtml.h"
#include "formats/PlumeKml.h"
#include "formats/PlumeSvg.h"
#include "formats/Provenance.h"
#include "console/Console.h"
#include "console/Transcript.h"
#include "screens/FalloutScreen.h"
#include "screens/OtherParametersScreen.h"
#include "screens/PromptDoseScreen.h"

namespace kestravo {
namespace {

using catalogue::Figure;

// "KILOTONS" or "MEGATONS": the screens' unit text without its leading blank.
std::string_view unitName(const EffectsResult& r) {
    std::string_view unit = r.yieldUnitText;
    while (unit.starts_with(' ')) unit.remove_prefix(1);
    return unit;
}

std::string_view trimmedRight(std::string_view text) {
    const std::size_t end = text.find_last_not_of(' ');
    return text.substr(0, end == std::string_view::npos ? 0 : end + 1);
}

// The figures before the contours, in the reports' order: numbers, and the
// unit's name, a word.
struct LeadingFigure {
    Figure figure;
    std::variant<float, std::string_view> value;
};

std::array<LeadingFigure, 5> leadingOf(const Scenario& s, const EffectsResult& r) {
    return {{
        {Figure::YieldKt, s.yieldKt},
        {Figure::Windspeed, s.windMph},
        {Figure::DisplayYield, r.displayYield},
        {Figure::DisplayUnit, unitName(r)},
        {Figure::WindFactor, r.windFactor},
    }};
}

// The three report screens of each scenario as the program shows them at
// start-up (prompt dose, early fallout, other parameters), as transcript
// pages; in other units than the screens' (miles, feet, mph, rad), a page
// of the same figures in those units. Then the fallout page, when asked for.
class TextWriter : public ScenarioWriter {
public:
    TextWriter(BufferedWriter& out, catalogue::Units units) : out_(out), units_(units) {}
    bool scenario(const Answer& answer, const FalloutFigures&) override {
        TranscriptPort port;
        if (units_ == catalogue::Units{}) {
            Console console(port);
            try {
                showPromptDoseScreen(console, answer.effects);
                showFalloutScreen(console, answer.question.scenario, answer.effects);
                showOtherParametersScreen(console, answer.question.scenario, answer.effects);
            } catch (const ProgramExit&) {
                failure_ = port.fatalMessage().empty() ? std::string("Internal error") : port.fatalMessage();
                return false;
            }
        }
        // One line each, as a message would show them: no control character.
        for (const CarriedValue& c : answer.question.carried)
            out_.put(escapedText(c.name) + ": " + escapedText(c.text) + "\n");
        if (units_ == catalogue::Units{}) {
            for (const std::string& page : port.pages()) out_.put(page);
        } else {
            out_.put(effectsPage(answer, units_));
        }
        const Question& q = answer.question;
        if (q.fallout.given)
            out_.put(falloutPage(q.fallout, q.scenario, answer.effects, answer.fallout,
                                 answer.areaSquareMiles, units_));
        return true;
    }

private:
    BufferedWriter& out_;
    catalogue::Units units_;
};

// The separators of a JSON object: pretty, its members one to a line and
// each list's items one to a line, or on one line.
struct JsonLayout {
    std::string open, member, close, listOpen, item, listClose, colon, comma;
    catalogue::Units units{};
    JsonMarks marks() const { return {comma, colon, units}; }

    static JsonLayout pretty(std::string_view indent) {
        const std::string in = std::string(indent) + "  ";
        return {"{\n" + in,
                ",\n" + in,
                "\n" + std::string(indent) + "}",
                "[\n" + in + "  ",
                ",\n" + in + "  ",
                "\n" + in + "]",
                ": ",
                ", "};
    }
    static JsonLayout line() { return {"{", ",", "}", "[", ",", "]", ":", ","}; }
};

void putKey(std::string& out, Figure figure, const JsonLayout& layout) {
    out += jsonKey(figure, layout.marks());
}

void putKey(std::string& out, std::string_view name, const JsonLayout& layout) {
    out += '"';
    out += name;
    out += '"';
    out += layout.colon;
}

// The fallout members after the others, on the layout's lines.
void putTopMembers(std::string& out, const FalloutFigures& f, const JsonLayout& layout) {
    appendJsonTopMembers(out, f, layout.member, layout.marks());
}

void putJsonObject(std::string& out, const Answer& answer, const FalloutFigures& f,
                   const JsonLayout& layout) {
    const Scenario& s = answer.question.scenario;
    const EffectsResult& r = answer.effects;
    out += layout.open;
    for (const CarriedValue& c : answer.question.carried) {
        putKey(out, c.name, layout);
        out += c.isText ? json::string(c.text) : c.text;
        out += layout.member;
    }
    for (const LeadingFigure& l : leadingOf(s, r)) {
        putKey(out, l.figure, layout);
        if (const auto* word = std::get_if<std::string_view>(&l.value)) {
            json::appendString(out, *word);
        } else {
            out += givenNumber(l.figure, std::get<float>(l.value), layout.units);
        }
        out += layout.member;
    }
    // A list of `count` objects, each written by `item`.
    const auto list = [&](std::string_view name, int count, auto&& item) {
        putKey(out, name, layout);
        out += layout.listOpen;
        for (int i = 0; i < count; ++i) {
            if (i > 0) out += layout.item;
            out += '{';
            item(std::size_t(i));
            out += '}';
        }
        out += layout.listClose;
    };
    list("fallout_contours", kContourCount, [&](std::size_t i) {
        putKey(out, Figure::ContourDoseRate, layout);
        json::appendNumber(out, inUnits(Figure::ContourDoseRate, float(kContourRates[i]), layout.units));
        for (const NamedFigure& c : contourFigures(r.falloutContours[i])) {
            out += layout.comma;
            putKey(out, c.figure, layout);
            json::appendNumber(out, inUnits(c.figure, c.value, layout.units));
        }
        out += layout.comma;
        putKey(out, Figure::ContourArea, layout);
        json::appendNumber(out, inUnits(Figure::ContourArea, answer.areaSquareMiles[i], layout.units));
        appendJsonTipMembers(out, f, int(i), layout.marks());
    });
    out += layout.member;
    list("prompt_dose", kPromptDoseLevels, [&](std::size_t i) {
        putKey(out, Figure::PromptDose, layout);
        json::appendNumber(out, inUnits(Figure::PromptDose, float(kPromptDoseRad[i]), layout.units));
        out += layout.comma;
        putKey(out, Figure::PromptDoseDistance, layout);
        json::appendNumber(out, inUnits(Figure::PromptDoseDistance, r.promptDoseMiles[i], layout.units));
    });
    for (const NamedFigure& n : scalarsOf(r, answer.crater)) {
        out += layout.member;
        putKey(out, n.figure, layout);
        json::appendNumber(out, inUnits(n.figure, n.value, layout.units));
    }
    putTopMembers(out, f, layout);
    out += layout.member;
    putKey(out, Figure::FusionWarning, layout);
    out += answer.fusionWarned ? "true" : "false";
    out += layout.member;
    putKey(out, "kestravo", layout);
    appendProvenanceJson(out, answer.caveats, layout.marks());
    out += layout.close;
}

// One JSON object for one scenario from the options, an array of them for
// any other run.
class JsonWriter : public ScenarioWriter {
public:
    JsonWriter(BufferedWriter& out, bool oneObject, catalogue::Units units)
        : out_(out), oneObject_(oneObject), layout_(JsonLayout::pretty(oneObject ? "" : "  ")) {
        layout_.units = units;
    }
    void begin() override {
        if (!oneObject_) out_.put('[');
    }
    bool scenario(const Answer& answer, const FalloutFigures& fallout) override {
        if (!oneObject_) out_.put(count_++ == 0 ? "\n  " : ",\n  ");
        out_.with([&](std::string& out) { putJsonObject(out, answer, fallout, layout_); });
        return true;
    }
    void end() override { out_.put(oneObject_ ? "\n" : count_ == 0 ? "]\n" : "\n]\n"); }

private:
    BufferedWriter& out_;
    bool oneObject_;
    JsonLayout layout_;
    std::size_t count_ = 0;
};

// One object per line.
class JsonLinesWriter : public ScenarioWriter {
public:
    JsonLinesWriter(BufferedWriter& out, catalogue::Units units) : out_(out), layout_(JsonLayout::line()) {
        layout_.units = units;
    }
    bool scenario(const Answer& answer, const FalloutFigures& fallout) override {
        out_.with([&](std::string& out) {
            putJsonObject(out, answer, fallout, layout_);
            out += '\n';
        });
        return true;
    }

private:
    BufferedWriter& out_;
    JsonLayout layout_;
};

// A text as a CSV cell: quoted when a reader would otherwise take it
// apart or trim it.
void appendCsvText(std::string& out, std::string_view text) {
    const bool quoted = text.find_first_of(",\"\r\n") != std::string_view::npos ||
                        (!text.empty() && (text.front() == ' ' || text.front() == '\t' ||
                                           text.back() == ' ' || text.back() == '\t'));
    if (!quoted) {
        out += text;
        return;
    }
    out += '"';
    for (const char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

// A header line, then one row per scenario; a contour's columns are named
// after its dose rate, a prompt dose's after its dose.
class CsvWriter : public ScenarioWriter {
public:
    CsvWriter(BufferedWriter& out, catalogue::Units units) : out_(out), units_(units) {}
    // The columns: the carried ones of the input, then the figures of a
    // scenario shaped as every record of the run is, as far as the command
    // line and the input's columns tell.
    void columns(const ScenarioInputs& defaults, const InputColumns& input) override {
        carriedNames_.clear();
        for (const std::string& name : input.carried) {
            appendCsvText(carriedNames_, name);
            carriedNames_ += ',';
        }
        const ScenarioInputs shape = shapeOf(defaults, input);
        const Question question{{}, shape.groundZero, shape.fallout, {}};
        falloutNames_ =
            csvNames(falloutFigures(shape.fallout, assessFallout(question, {}), &shape.groundZero), units_);
    }
    std::string refusal(const Question& question, const FalloutFigures& fallout) const override {
        if (carriedNames(question) != carriedNames_)
            return "its carried keys differ from the output's columns: CSV's columns are the same for every "
                   "row";
        if (csvNames(fallout, units_) == falloutNames_) return {};
        return "its fallout values differ from the output's columns (the command line's and the input's "
               "header's or first record's): CSV's columns are the same for every row";
    }
    void end() override {
        if (!headerWritten_) header();
    }
    bool scenario(const Answer& answer, const FalloutFigures& fallout) override {
        const EffectsResult& r = answer.effects;
        if (!headerWritten_) header();
        const Scenario& s = answer.question.scenario;
        out_.with([&](std::string& out) {
            for (const CarriedValue& c : answer.question.carried) {
                if (c.isText || c.text != "null") appendCsvText(out, c.text);
                out += ',';
            }
            bool first = true;
            for (const LeadingFigure& l : leadingOf(s, r)) {
                if (!first) out += ',';
                first = false;
                if (const auto* word = std::get_if<std::string_view>(&l.value)) {
                    out += *word;
                } else {
                    out += givenNumber(l.figure, std::get<float>(l.value), units_);
                }
            }
            for (std::size_t i = 0; i < kContourCount; ++i) {
                for (const NamedFigure& c : contourFigures(r.falloutContours[i]))
                    json::appendNumber(out += ',', inUnits(c.figure, c.value, units_));
                json::appendNumber(out += ',',
                                   inUnits(Figure::ContourArea, answer.areaSquareMiles[i], units_));
            }
            for (const float miles : r.promptDoseMiles)
                json::appendNumber(out += ',', inUnits(Figure::PromptDoseDistance, miles, units_));
            for (const NamedFigure& f : scalarsOf(r, answer.crater))
                json::appendNumber(out += ',', inUnits(f.figure, f.value, units_));
            appendCsvCells(out, fallout, units_);
            out += answer.fusionWarned ? ",true" : ",false";
            appendCaveatCsvCells(out, answer.caveats);
            out += '\n';
        });
        return true;
    }

private:
    void header() {
        headerWritten_ = true;
        const Scenario none;
        const EffectsResult nothing{};
        std::string header = carriedNames_;
        bool first = true;
        for (const LeadingFigure& l : leadingOf(none, nothing)) {
            header += first ? "" : ",";
            header += catalogue::key(l.figure, units_);
            first = false;
        }
        for (const int rate : kContourRates) {
            for (const NamedFigure& c : contourFigures(FalloutContour{}))
                header += "," + std::string(catalogue::key(c.figure, units_)) + "_" + std::to_string(rate);
            header +=
                "," + std::string(catalogue::key(Figure::ContourArea, units_)) + "_" + std::to_string(rate);
        }
        // A prompt dose's distance is named after its dose, with no dot in it
        // (prompt_dose_miles_0_001).
        const std::string prompt =
            ",prompt_dose_" +
            std::string(catalogue::unitSuffix(catalogue::row(Figure::PromptDoseDistance).quantity, units_)) +
            "_";
        for (const double dose : kPromptDoseRad) {
            std::string label = shortestText(float(dose));
            std::replace(label.begin(), label.end(), '.', '_');
            header += prompt + label;
        }
        for (const NamedFigure& s : scalarsOf(nothing, CraterFigures{}))
            header += "," + std::string(catalogue::key(s.figure, units_));
        out_.put(header + falloutNames_ + "," + std::string(catalogue::key(Figure::FusionWarning)) +
                 caveatCsvNames() + "\n");
    }

    // The carried columns' names, each followed by a comma.
    static std::string carriedNames(const Question& question) {
        std::string names;
        for (const CarriedValue& c : question.carried) {
            appendCsvText(names, c.name);
            names += ',';
        }
        return names;
    }

    BufferedWriter& out_;
    catalogue::Units units_;
    std::string falloutNames_, carriedNames_;
    bool headerWritten_ = false;
};

// The map of the one scenario, or the drawing of every scenario (one row
// each, written at the end: the rows share the scale of the widest).
class PictureWriter : public ScenarioWriter {
public:
    PictureWriter(BufferedWriter& out, ReportFormat format, const MapSettings& maps, catalogue::Units units)
        : out_(out), format_(format), maps_(maps), units_(units) {}
    bool scenario(const Answer& answer, const FalloutFigures& fallout) override {
        const Question& q = answer.question;
        if (format_ == ReportFormat::Svg) {
            answers_.push_back(answer);
            caveats_ = unionOf(caveats_, answer.caveats);
            return true;
        }
        // The map formats write the point's figures in the units asked for;
        // the map page converts its own.
        const bool map = format_ == ReportFormat::GeoJson || format_ == ReportFormat::Kml;
        const std::optional<PointMark> point =
            pointMark(q.fallout, fallout, map ? units_ : catalogue::Units{});
        const int decimals = maps_.decimals;
        const UtcMilliseconds burst = maps_.burstTime.value_or(kDefaultBurstTime);
        if (format_ == ReportFormat::GeoJson)
            out_.put(plumeGeoJson(q.scenario, answer.effects, q.groundZero, point, decimals, burst,
                                  answer.caveats, units_, q.fallout.rateFactor()));
        else if (format_ == ReportFormat::Kml)
            out_.put(plumeKml(q.scenario, answer.effects, q.groundZero, point, decimals, burst,
                              answer.caveats, units_, q.fallout.rateFactor()));
        else
            out_.put(plumeHtml(answer, point, decimals, maps_.burstTime, units_, maps_.page));
        return true;
    }
    void end() override {
        if (!answers_.empty()) out_.put(plumeSvg(answers_, units_, caveats_));
    }

private:
    BufferedWriter& out_;
    ReportFormat format_;
    const MapSettings& maps_;
    catalogue::Units units_;
    std::vector<Answer> answers_;  // the drawing's rows
    Caveats caveats_;              // any that applies to one of the drawing's rows
};

// The fusion warning, once for each yield: the yields warned of are kept,
// up to a bound, past which the memory starts again (a yield may then be
// warned of twice, never kept from being warned of).
class Warnings {
public:
    static constexpr std::size_t kKept = 4096;

    Warnings(Sink& messages, bool quiet) : messages_(messages), quiet_(quiet) {}
    void of(float yieldKt) {
        if (quiet_ || judgeYield(yieldKt) != YieldVerdict::Warned) return;
        if (yieldKt == last_) return;
        last_ = yieldKt;
        if (warned_.size() >= kKept) warned_.clear();
        if (!warned_.insert(yieldKt).second) return;
        messages_.write("kestravo: warning: " + shortestText(yieldKt) +
                        " kilotons: " + std::string(trimmedRight(kFusionWarning)) + "\n");
    }

private:
    Sink& messages_;
    bool quiet_;
    float last_ = 0;
    std::unordered_set<float> warned_;
};

// One run: each scenario computed, warned of and written.
class Run {
public:
    Run(const ReportRequest& request, Sink& output, Sink& messages)
        : out_(output),
          messages_(messages),
          maps_{request.mapDecimals, request.burstTime, request.mapPage},
          writer_(makeScenarioWriter(request.format, out_, !request.input && request.gridSize() == 1, maps_,
                                     request.units)),
          warnings_(messages, request.quiet) {
        writer_->columns(request.defaults, {});
    }

    void begin() { writer_->begin(); }
    // The columns of the input, known once its first record or header is read.
    void columns(const ScenarioInputs& defaults, const InputColumns& input) {
        writer_->columns(defaults, input);
        // Beyond the yield and the wind, the records may differ from the header.
        using catalogue::Figure;
        sawFallout_ = !input.carried.empty() ||
                      input.fields.count() >
                          std::size_t(input.has(Figure::YieldKt)) + std::size_t(input.has(Figure::Windspeed));
    }
    // False when the run must end (end() then says how).
    bool scenario(const ScenarioInputs& inputs) {
        Question& q = answer_.question;
        q.scenario = inputs.scenario;
        q.groundZero = inputs.groundZero;
        q.fallout = inputs.fallout;
        q.carried = inputs.carried;
        if (const EffectsFault fault = assess(q, answer_); fault != EffectsFault::None)
            return fatal(faultMessage(fault));
        falloutFigures(answer_.question.fallout, answer_.fallout, fallout_, &answer_.question.groundZero);
        const FalloutFigures& fallout = fallout_;
        // Records may ask for other fallout figures than the command line.
        sawFallout_ = sawFallout_ || inputs.falloutGiven || !inputs.carried.empty();
        if (sawFallout_) {
            if (const std::string refusal = writer_->refusal(answer_.question, fallout); !refusal.empty()) {
                refused_ = refusal;
                return false;
            }
        }
        warnings_.of(inputs.scenario.yieldKt);
        if (!writer_->scenario(answer_, fallout)) return fatal(writer_->failure());
        if (out_.failed()) end_ = ReportEnd::OutputFailed;
        return !out_.failed();
    }
    // A message after the output written so far.
    void say(std::string_view line) {
        out_.flush();
        messages_.write("kestravo: " + std::string(line) + "\n");
    }
    bool fatal(std::string_view message) {
        say(message);
        end_ = ReportEnd::Fatal;
        return false;
    }
    void endWith(ReportEnd end) { end_ = end; }
    // Why the last scenario was refused, if it was (and then taken back).
    std::string takeRefusal() { return std::exchange(refused_, {}); }
    ReportEnd end() {
        if (end_ != ReportEnd::OutputFailed) writer_->end();
        if (!out_.flush()) return ReportEnd::OutputFailed;
        return end_;
    }

private:
    BufferedWriter out_;
    Sink& messages_;
    MapSettings maps_;
    std::unique_ptr<ScenarioWriter> writer_;
    Warnings warnings_;
    ReportEnd end_ = ReportEnd::Done;
    std::string refused_;
    bool sawFallout_ = false;
    Answer answer_;           // its question filled in place, then assessed
    FalloutFigures fallout_;  // its lists reused from one scenario to the next
};

void writeGrid(const ReportRequest& request, Run& run) {
    ScenarioInputs inputs = request.defaults;
    for (ListCursor y(request.yields); !y.atEnd(); y.next()) {
        inputs.scenario.yieldKt = y.value();
        if (request.winds.empty()) {
            if (!run.scenario(inputs)) return;
            continue;
        }
        for (ListCursor w(request.winds); !w.atEnd(); w.next()) {
            inputs.scenario.windMph = w.value();
            if (!run.scenario(inputs)) return;
        }
    }
}

void writeRecords(const ReportRequest& request, Source& input, Run& run) {
    RecordReader reader(input, *request.input, request.inputFormat, request.defaults, request.passed);
    bool passed = false;
    for (bool first = true;; first = false) {
        const RecordReading reading = reader.next();
        if (first) run.columns(request.defaults, reader.columns());
        switch (reading.kind) {
        case RecordReading::Kind::Record:
            if (run.scenario(reading.inputs)) break;
            if (const std::string refusal = run.takeRefusal(); !refusal.empty()) {
                run.say(reader.where() + refusal);
                if (!request.keepGoing) return run.endWith(ReportEnd::BadRecord);
                passed = true;
                break;
            }
            return;
        case RecordReading::Kind::Bad:
            run.say(reading.error);
            if (!request.keepGoing) return run.endWith(ReportEnd::BadRecord);
            passed = true;
            break;
        case RecordReading::Kind::Broken:
            run.say(reading.error);
            return run.endWith(ReportEnd::BadRecord);
        case RecordReading::Kind::Failed:
            run.say(reading.error);
            return run.endWith(ReportEnd::Fatal);
        case RecordReading::Kind::End:
            if (passed) run.endWith(ReportEnd::RecordsPassed);
            return;
        }
    }
}

}  // namespace

std::unique_ptr<ScenarioWriter> makeScenarioWriter(ReportFormat format, BufferedWriter& out, bool oneObject,
                                                   const MapSettings& maps, catalogue::Units units) {
    switch (format) {
    case ReportFormat::Text:
        return std::make_unique<TextWriter>(out, units);
    case ReportFormat::Json:
        return std::make_unique<JsonWriter>(out, oneObject, units);
    case ReportFormat::JsonLines:
        return std::make_unique<JsonLinesWriter>(out, units);
    case ReportFormat::Csv:
        return std::make_unique<CsvWriter>(out, units);
    case ReportFormat::Svg:
    case ReportFormat::GeoJson:
    case ReportFormat::Kml:
    case ReportFormat::Html:
        break;
    }
    return std::make_unique<PictureWriter>(out, format, maps, units);
}

ReportEnd writeReport(const ReportRequest& request, Source* input, Sink& output, Sink& messages) {
    Run run(request, output, messages);
    run.begin();
    if (request.input && input != nullptr) {
        writeRecords(request, *input, run);
    } else {
        writeGrid(request, run);
    }
    return run.end();
}

}  // namespace kestravo
