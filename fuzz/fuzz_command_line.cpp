// The command line's readers: arguments and scenario records in, a request
// or one error line out, never a crash.
//
// Input: the arguments, each ended by a NUL byte, up to an empty one (two
// NULs in a row); the rest is the text of --input (any name given to it is
// read from that text). Checks: a reading is a request or error lines, the
// first "kestravo: ...", each one line without control characters (C0, DEL
// or C1); every
// value of a request passes the dialogue's rules; a record is a scenario
// within those rules or one error line naming its line; and the whole
// report of a small request is written, its messages one line each.
#include <string>
#include <string_view>
#include <vector>

#include "FuzzBytes.h"
#include "request/CommandLine.h"
#include "formats/Reports.h"
#include "request/ScenarioInput.h"

namespace {

using kestravo::fuzz::check;
using kestravo::fuzz::quoted;

// No control character a terminal acts on: C0, DEL, or C1 as UTF-8 (the
// escapes leave stray bytes 0x80 to 0x9F only inside other sequences).
void checkLine(std::string_view line, const char* what) {
    for (std::size_t i = 0; i < line.size(); ++i) {
        const auto c = static_cast<unsigned char>(line[i]);
        const bool c1 = c == 0xc2 && i + 1 < line.size() && static_cast<unsigned char>(line[i + 1]) >= 0x80 &&
                        static_cast<unsigned char>(line[i + 1]) <= 0x9f;
        check(c >= 0x20 && c != 0x7f && !c1, what, [&] { return quoted(line); });
    }
}

void checkScenario(const kestravo::Scenario& s) {
    check(s.yieldKt > 0 && s.yieldKt < 200000, "a yield out of range",
          [&] { return std::to_string(s.yieldKt); });
    check(s.windMph >= 8 && s.windMph <= 45, "a windspeed out of range",
          [&] { return std::to_string(s.windMph); });
}

// The first values of a list, each judged as the request holds them.
void checkList(const kestravo::ValueList& list, bool yields) {
    int seen = 0;
    for (kestravo::ListCursor c(list); !c.atEnd() && seen < 2000; c.next(), ++seen) {
        kestravo::Scenario s;
        (yields ? s.yieldKt : s.windMph) = c.value();
        if (yields) s.windMph = 15;
        if (!yields) s.yieldKt = 1;
        checkScenario(s);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> args;
    std::size_t at = 0;
    while (at < bytes.size() && args.size() < 24) {
        const std::size_t end = bytes.find('\0', at);
        if (end == std::string_view::npos || end == at) {
            at = end == std::string_view::npos ? bytes.size() : end + 1;
            break;
        }
        args.emplace_back(bytes.substr(at, end - at));
        at = end + 1;
    }
    const std::string_view input = bytes.substr(std::min(at, bytes.size()));

    std::vector<const char*> argv{"kestravo"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    const kestravo::CommandLineReading reading = kestravo::readCommandLine(int(argv.size()) - 1, argv.data());
    if (!reading.ok) {
        check(!reading.errorLines.empty() && reading.errorLines.size() <= 2, "a refusal without its lines");
        check(reading.errorLines.front().starts_with("kestravo: "), "a refusal without the program's name",
              [&] { return quoted(reading.errorLines.front()); });
        for (const std::string& line : reading.errorLines) checkLine(line, "a refusal of more than one line");
        return 0;
    }
    if (reading.command.action != kestravo::CommandLine::Action::Report) return 0;
    const kestravo::ReportRequest& request = reading.command.report;
    checkList(request.yields, true);
    checkList(request.winds, false);

    if (request.input) {
        kestravo::StringSource source(input);
        kestravo::RecordReader reader(source, *request.input, request.inputFormat, request.defaults);
        for (int records = 0; records < 5000; ++records) {
            const kestravo::RecordReading r = reader.next();
            if (r.kind == kestravo::RecordReading::Kind::End) break;
            if (r.kind == kestravo::RecordReading::Kind::Record) {
                checkScenario(r.inputs.scenario);
                continue;
            }
            checkLine(r.error, "a bad record's message of more than one line");
            const std::string name =
                *request.input == "-" ? "<stdin>" : kestravo::escapedText(*request.input);
            check(r.error.starts_with(name + ":"), "a bad record not named by its input",
                  [&] { return quoted(r.error); });
            if (r.kind != kestravo::RecordReading::Kind::Bad) break;
        }
    }
    // The whole report of a small run.
    if (request.input ? input.size() <= 600 : request.gridSize() <= 3) {
        kestravo::StringSource source(input);
        kestravo::StringSink output, messages;
        kestravo::writeReport(request, &source, output, messages);
        std::string_view rest = messages.text;
        while (!rest.empty()) {
            const std::size_t end = rest.find('\n');
            check(end != std::string_view::npos, "a message without its line end",
                  [&] { return quoted(rest); });
            const std::string_view line = rest.substr(0, end);
            check(line.starts_with("kestravo: "), "a message without the program's name",
                  [&] { return quoted(line); });
            checkLine(line, "a message of more than one line");
            rest.remove_prefix(end + 1);
        }
    }
    return 0;
}
