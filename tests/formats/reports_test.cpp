// The reports as a stream: the grid's order, one object or an array, the
// warnings once per yield, bad records with and without --keep-going, a
// failing output, and the figures written as floating-point numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "request/Arguments.h"
#include "formats/Json.h"
#include "formats/Provenance.h"
#include "formats/Reports.h"

namespace kestravo {
namespace {

using testing::readArgs;

struct Written {
    ReportEnd end;
    std::string output, messages;
};

Written report(const std::vector<std::string>& args, std::string_view input = {}) {
    const CommandLineReading reading = readArgs(args);
    EXPECT_TRUE(reading.ok) << (reading.errorLines.empty() ? "" : reading.errorLines.front());
    StringSource source(input);
    StringSink output, messages;
    const ReportEnd end = writeReport(reading.command.report, &source, output, messages);
    return {end, output.text, messages.text};
}

// The pieces of the text between the separators.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    std::size_t from = 0;
    for (std::size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, from)) {
        pieces.push_back(text.substr(from, at - from));
        from = at + 1;
    }
    pieces.push_back(text.substr(from));
    return pieces;
}

// The lines of the text, each ended by a line feed.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines = split(text, '\n');
    lines.pop_back();
    return lines;
}

std::vector<std::string> cellsOf(const std::string& row) { return split(row, ','); }

// The cells of the CSV column `name` in each row after the header.
std::vector<std::string> column(const std::string& csv, std::string_view name) {
    const std::vector<std::string> lines = linesOf(csv);
    const std::vector<std::string> header = cellsOf(lines.front());
    const auto at = std::size_t(std::find(header.begin(), header.end(), name) - header.begin());
    std::vector<std::string> cells;
    for (std::size_t i = 1; i < lines.size(); ++i)
        cells.push_back(at < header.size() ? cellsOf(lines[i])[at] : "");
    return cells;
}

// The first two cells and the fusion warning of each CSV row after the header.
std::vector<std::string> rowKeys(const std::string& csv) {
    std::vector<std::string> keys;
    const std::vector<std::string> warned = column(csv, "fusion_warning");
    const std::vector<std::string> lines = linesOf(csv);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::size_t second = lines[i].find(',', lines[i].find(',') + 1);
        keys.push_back(lines[i].substr(0, second) + "|" + warned[i - 1]);
    }
    return keys;
}

using Lines = std::vector<std::string>;

TEST(Reports, TheGridIsEveryYieldWithEveryWindYieldsOuter) {
    const Written w = report({"-y", "1,300", "-y", "2", "-w", "10:20:10", "-f", "csv"});
    EXPECT_EQ(w.end, ReportEnd::Done);
    EXPECT_EQ(rowKeys(w.output), (Lines{"1.0,10.0|false", "1.0,20.0|false", "300.0,10.0|true",
                                        "300.0,20.0|true", "2.0,10.0|false", "2.0,20.0|false"}));
    const std::string header = linesOf(w.output).front();
    EXPECT_TRUE(
        header.ends_with(",tip_arrival_h_1,fusion_warning,caveat_fusion_overestimate,caveat_one_psi_excess,"
                         "caveat_idealized_pattern,caveat_complete_at_arrival,caveat_decay_past_its_range"))
        << header;
}

TEST(Reports, JsonIsOneObjectOnlyForOneScenarioFromTheOptions) {
    const struct {
        std::vector<std::string> args;
        std::string input;
        char first;
        std::size_t objects;
    } cases[] = {
        {{"-y", "20", "-f", "json"}, "", '{', 1},
        {{"-y", "20", "-w", "10,20", "-f", "json"}, "", '[', 2},
        {{"-y", "20:21:1", "-f", "json"}, "", '[', 2},
        {{"-i", "-", "-f", "json"}, "yield_kt\n20\n", '[', 1},
        {{"-i", "-", "-f", "json"}, "yield_kt\n", '[', 0},
    };
    for (const auto& c : cases) {
        const Written w = report(c.args, c.input);
        ASSERT_FALSE(w.output.empty());
        EXPECT_EQ(w.output.front(), c.first) << w.output.substr(0, 40);
        std::size_t objects = 0;
        for (std::size_t at = w.output.find("\"yield_kt\""); at != std::string::npos;
             at = w.output.find("\"yield_kt\"", at + 1))
            ++objects;
        EXPECT_EQ(objects, c.objects);
        EXPECT_EQ(w.output.back(), '\n');
        EXPECT_EQ(w.output[w.output.size() - 2], c.first == '{' ? '}' : ']');
    }
    // JSON Lines: one object to a line, whatever the number, with no blank
    // between its members, the fallout's too.
    const Written lines =
        report({"-y", "1,2,3", "--stay", "1,48", "--shelter", "basement", "--point", "3,1", "-f", "jsonl"});
    ASSERT_EQ(linesOf(lines.output).size(), 3u);
    for (const std::string& line : linesOf(lines.output)) {
        EXPECT_TRUE(line.starts_with("{\"yield_kt\":") && line.ends_with("]}}")) << line;
        EXPECT_NE(line.find(",\"fusion_warning\":false,\"kestravo\":{\"version\":\""), std::string::npos)
            << line;
        const std::string figures = line.substr(0, line.find(",\"kestravo\":"));
        EXPECT_EQ(figures.find_first_of(" \n"), std::string::npos) << "a blank in JSON Lines: " << figures;
    }
}

TEST(Reports, TheFusionWarningOncePerYieldAndInEveryRecord) {
    const std::string warning =
        " kilotons: WEAPON MUST HAVE A FUSION COMPONENT FALLOUT WILL BE SEVERELY OVERESTIMATED";
    const Written grid = report({"-y", "300,20,300,1e5,300", "-w", "10,20", "-f", "csv"});
    EXPECT_EQ(linesOf(grid.messages),
              (Lines{"kestravo: warning: 300" + warning, "kestravo: warning: 100000" + warning}));
    const Written records =
        report({"-i", "-", "-f", "jsonl"}, "yield_kt,windspeed_mph\n250,10\n250,20\n20,10\n250,30\n");
    EXPECT_EQ(linesOf(records.messages), Lines{"kestravo: warning: 250" + warning});
    const std::vector<std::string> objects = linesOf(records.output);
    ASSERT_EQ(objects.size(), 4u);
    for (std::size_t i = 0; i < objects.size(); ++i)
        EXPECT_NE(objects[i].find(i == 2 ? "\"fusion_warning\":false" : "\"fusion_warning\":true"),
                  std::string::npos);
    for (const char* quiet : {"-q", "--quiet"}) {
        const Written w = report({quiet, "-y", "300,400", "-f", "csv"});
        EXPECT_EQ(w.messages, "");
        EXPECT_EQ(rowKeys(w.output), (Lines{"300.0,15.0|true", "400.0,15.0|true"}));
    }
    // --quiet never silences an error.
    const Written bad = report({"-q", "-i", "-", "-f", "csv"}, "yield_kt\n300\n0\n");
    EXPECT_EQ(bad.messages,
              "kestravo: <stdin>:3: yield_kt '0': not above 0; the yield must be above 0 and below 200000 "
              "kilotons\n");
}

TEST(Reports, ABadRecordEndsTheRunAfterTheRecordsBeforeIt) {
    const std::string input = "yield_kt,windspeed_mph\n20,10\n21,99\n22,10\nbad\n23,10\n";
    const std::string tooHigh =
        "kestravo: <stdin>:3: windspeed_mph '99': too high; the windspeed must be 8 to 45 mph, or 0 for the "
        "default 15";
    const std::string cells = "kestravo: <stdin>:5: 1 cell where the header has 2";

    const Written stop = report({"-i", "-", "-f", "csv"}, input);
    EXPECT_EQ(stop.end, ReportEnd::BadRecord);
    EXPECT_EQ(rowKeys(stop.output), Lines{"20.0,10.0|false"});
    EXPECT_EQ(linesOf(stop.messages), Lines{tooHigh});

    const Written on = report({"-i", "-", "-f", "csv", "--keep-going"}, input);
    EXPECT_EQ(on.end, ReportEnd::RecordsPassed);
    EXPECT_EQ(rowKeys(on.output), (Lines{"20.0,10.0|false", "22.0,10.0|false", "23.0,10.0|false"}));
    EXPECT_EQ(linesOf(on.messages), (Lines{tooHigh, cells}));

    // The array of the records before is closed: the output stays JSON.
    const Written json = report({"-i", "-", "-f", "json"}, input);
    EXPECT_EQ(json.end, ReportEnd::BadRecord);
    EXPECT_TRUE(json.output.starts_with("[\n  {\n    \"yield_kt\": 20.0,")) << json.output.substr(0, 40);
    EXPECT_NE(json.output.find("\"fusion_warning\": false,\n    \"kestravo\": {\"version\": \""),
              std::string::npos);
    EXPECT_TRUE(json.output.ends_with("]}\n  }\n]\n"));

    // A header that cannot be read ends the run whatever --keep-going says.
    const Written header = report({"-i", "-", "--keep-going"}, "yield,windspeed_mph\n20,10\n");
    EXPECT_EQ(header.end, ReportEnd::BadRecord);
    EXPECT_EQ(header.output, "");
    EXPECT_EQ(report({"-i", "-"}, "yield_kt\n20\n").end, ReportEnd::Done);
}

// Each caveat is said where it applies and only there: as the CSV's flag
// columns, and by its id in JSON Lines' "kestravo" member.
TEST(Reports, CaveatsAreSaidWhereTheyApply) {
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> ids;  // besides one_psi_excess and idealized_pattern, said always
    } cases[] = {
        {{"-y", "20"}, {}},
        {{"-y", "300"}, {"fusion_overestimate"}},
        {{"-y", "20", "--time", "2"}, {"complete_at_arrival"}},
        {{"-y", "20", "--stay", "1,48"}, {"complete_at_arrival"}},
        {{"-y", "20", "--stay", "0,inf"}, {"complete_at_arrival", "decay_past_its_range"}},
        {{"-y", "20", "--dose-limit", "1e-3"}, {"complete_at_arrival"}},
        // The outer tips never reach 20 rad: no limit is the law carried to the end of time.
        {{"-y", "20", "--dose-limit", "20"}, {"complete_at_arrival", "decay_past_its_range"}},
        // The 3 R/HR tip's latest exit lies past 5000 h.
        {{"-y", "20", "--dose-limit", "8"}, {"complete_at_arrival", "decay_past_its_range"}},
        {{"-y", "20", "--dose-limit", "8", "--shelter", "basement"},
         {"complete_at_arrival", "decay_past_its_range"}},
        // The fall below a rate and a point's decay table are figures over time too.
        {{"-y", "20", "--rate-below", "1"}, {"complete_at_arrival"}},
        {{"-y", "20", "--point", "10,0"}, {"complete_at_arrival"}},
    };
    const std::string all[] = {"fusion_overestimate", "one_psi_excess", "idealized_pattern",
                               "complete_at_arrival", "decay_past_its_range"};
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"-q", "-f", "csv"});
        const Written csv = report(args);
        args.back() = "jsonl";
        const Written jsonl = report(args);
        for (const std::string& id : all) {
            const bool applies = id == "one_psi_excess" || id == "idealized_pattern" ||
                                 std::find(c.ids.begin(), c.ids.end(), id) != c.ids.end();
            EXPECT_EQ(column(csv.output, "caveat_" + id), Lines{applies ? "true" : "false"})
                << c.args[1] << " " << id;
            EXPECT_EQ(jsonl.output.find("{\"id\":\"" + id + "\",\"text\":\"") != std::string::npos, applies)
                << c.args[1] << " " << id;
        }
    }
}

// The maps and the drawing carry the same: GeoJSON as a foreign member of
// the collection, KML as the Document's description and data (after its
// styles, before its placemarks, as KML orders them), SVG in its <desc>.
TEST(Reports, MapsAndDrawingsCarryTheProvenance) {
    const std::string version = "\"version\":\"" + std::string(programVersion()) + "\"";
    const Written geojson = report({"-q", "-y", "300", "--at", "10,20", "-f", "geojson"});
    EXPECT_NE(geojson.output.find("\n],\"kestravo\":{" + version + ",\"sources\":[\""), std::string::npos);
    EXPECT_NE(geojson.output.find("{\"id\":\"fusion_overestimate\""), std::string::npos);
    EXPECT_TRUE(geojson.output.ends_with("]}}\n"));

    const Written kml = report({"-q", "-y", "300", "--at", "10,20", "--stay", "0,inf", "-f", "kml"});
    const std::size_t data = kml.output.find("<ExtendedData><Data name=\"kestravo_version\">");
    ASSERT_NE(data, std::string::npos);
    EXPECT_LT(kml.output.rfind("</Style>", kml.output.find("<Placemark>")), data);
    EXPECT_LT(data, kml.output.find("<Placemark>"));
    for (const char* id : {"fusion_overestimate", "decay_past_its_range"}) {
        EXPECT_NE(kml.output.find("<Data name=\"caveat_" + std::string(id) + "\">"), std::string::npos) << id;
        EXPECT_LT(kml.output.find("Caveat " + std::string(id) + ": "), data) << id;
    }

    const Written sweep = report({"-q", "-y", "20,300", "-f", "svg"});
    const std::size_t desc = sweep.output.find("<desc id=\"kestravo-provenance\">KESTRAVO " +
                                               std::string(programVersion()) + ".\n");
    ASSERT_NE(desc, std::string::npos);
    // One row's caveat is the drawing's.
    const std::size_t fusion = sweep.output.find("Caveat fusion_overestimate: ");
    EXPECT_TRUE(desc < fusion && fusion < sweep.output.find("</desc>", desc));
    EXPECT_EQ(report({"-y", "20", "-f", "svg"}).output.find("Caveat fusion_overestimate"), std::string::npos);
}

// A sink that takes `room` bytes, then fails.
class FullSink : public Sink {
public:
    explicit FullSink(std::size_t room) : room_(room) {}
    bool write(std::string_view bytes) override {
        ++writes;
        largest = std::max(largest, bytes.size());
        if (bytes.size() > room_) return false;
        room_ -= bytes.size();
        return true;
    }
    std::size_t writes = 0, largest = 0;

private:
    std::size_t room_;
};

TEST(Reports, OutputGoesOutInBlocksAndStopsWhenItFails) {
    const CommandLineReading reading = readArgs({"-y", "1:20000:1", "-f", "jsonl", "-q"});
    ASSERT_TRUE(reading.ok);
    StringSink messages;
    FullSink unlimited(std::size_t(-1));
    EXPECT_EQ(writeReport(reading.command.report, nullptr, unlimited, messages), ReportEnd::Done);
    EXPECT_GT(unlimited.writes, 100u);  // about 40 MB in blocks, not one write
    EXPECT_LE(unlimited.largest, BufferedWriter::kCapacity + 4096);

    // A block is the capacity and at most one record more: two fit, the third does not.
    FullSink full(BufferedWriter::kCapacity * 5 / 2);
    EXPECT_EQ(writeReport(reading.command.report, nullptr, full, messages), ReportEnd::OutputFailed);
    EXPECT_EQ(full.writes, 3u);  // two blocks taken, the third refused, nothing after it
    EXPECT_EQ(messages.text, "");
}

TEST(Reports, FiguresAreFloatingPointNumbersInTheirShortestText) {
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {20, "20.0"},
        {0, "0.0"},
        {-0.0f, "0.0"},
        {0.95f, "0.95"},
        {150, "150.0"},
        {-3, "-3.0"},
        {1.5e-5f, "1.5e-05"},
        {100000, "1e+05"},
        {123456, "123456.0"},
        {3.6575232f, "3.6575232"},
        {std::numeric_limits<float>::max(), "3.4028235e+38"},
        {std::numeric_limits<float>::quiet_NaN(), "null"},
        {std::numeric_limits<float>::infinity(), "null"},
    };
    for (const auto& c : cases) EXPECT_EQ(json::number(c.value), c.text) << c.text;
    // The map's coordinates are doubles, written as they are.
    EXPECT_EQ(json::number(-140.0), "-140");
    // Texts: quotes, backslashes and control characters escaped as JSON has them.
    EXPECT_EQ(json::string("a\"b\\c\n\t\x01\x7f\xc3\xa9"), "\"a\\\"b\\\\c\\n\\t\\u0001\x7f\xc3\xa9\"");
}

}  // namespace
}  // namespace kestravo
