// The reports as a stream: the grid's order, one object or an array, the
// warnings once per yield, bad records with and without --keep-going, a
// failing output, and the figures written as floating-point numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "request/Arguments.h"
#include "formats/Json.h"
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

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', from)) {
        lines.push_back(text.substr(from, end - from));
        from = end + 1;
    }
    return lines;
}

// The first two cells and the last of each CSV row after the header.
std::vector<std::string> rowKeys(const std::string& csv) {
    std::vector<std::string> keys;
    for (const std::string& row : linesOf(csv)) {
        const std::size_t second = row.find(',', row.find(',') + 1);
        keys.push_back(row.substr(0, second) + "|" + row.substr(row.rfind(',') + 1));
    }
    keys.erase(keys.begin());
    return keys;
}

using Lines = std::vector<std::string>;

TEST(Reports, TheGridIsEveryYieldWithEveryWindYieldsOuter) {
    const Written w = report({"-y", "1,300", "-y", "2", "-w", "10:20:10", "-f", "csv"});
    EXPECT_EQ(w.end, ReportEnd::Done);
    EXPECT_EQ(rowKeys(w.output), (Lines{"1.0,10.0|false", "1.0,20.0|false", "300.0,10.0|true",
                                        "300.0,20.0|true", "2.0,10.0|false", "2.0,20.0|false"}));
    const std::string header = linesOf(w.output).front();
    EXPECT_TRUE(header.ends_with(",tip_arrival_h_1,fusion_warning")) << header;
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
    // JSON Lines: one object to a line, whatever the number.
    const Written lines = report({"-y", "1,2,3", "-f", "jsonl"});
    ASSERT_EQ(linesOf(lines.output).size(), 3u);
    for (const std::string& line : linesOf(lines.output)) {
        EXPECT_TRUE(line.starts_with("{\"yield_kt\":") && line.ends_with(",\"fusion_warning\":false}"))
            << line;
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
    EXPECT_TRUE(json.output.ends_with("\"fusion_warning\": false\n  }\n]\n"));

    // A header that cannot be read ends the run whatever --keep-going says.
    const Written header = report({"-i", "-", "--keep-going"}, "yield,windspeed_mph\n20,10\n");
    EXPECT_EQ(header.end, ReportEnd::BadRecord);
    EXPECT_EQ(header.output, "");
    EXPECT_EQ(report({"-i", "-"}, "yield_kt\n20\n").end, ReportEnd::Done);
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
