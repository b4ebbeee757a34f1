// Scenario files and streams: one scenario per record, as CSV with a header
// line or as JSON Lines, the columns and keys named as the reports name
// their inputs (ScenarioFields.h) and each value read by the same reader as
// its option. Pure: the bytes come from a Source the caller gives.
//
// - CSV: the first line that is neither blank nor a comment (starting with
//   '#') names the columns; blank lines and comments are skipped anywhere. A
//   cell may be quoted ("..." with "" for a quote) but holds no line break.
// - JSON Lines: one object per line, its members numbers or texts (each read
//   by the entry rules, so "&H10" is 16) or null; blank lines are skipped.
// - An empty cell or a null is as if the column or key were not there: the
//   value comes from the command line or is the default.
// - Lines end with LF or CR LF; a line is at most kLongestLine bytes, and
//   one without an end in kLongestSkip bytes ends the input.
//
// Memory stays the same whatever the length of the input: one block of it
// and one line are held at a time.
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "request/ScenarioFields.h"

namespace kestravo {

// Json: a JSON text of objects, an array of them (the shape of -f json's
// output for several scenarios) or objects one after another, each over any
// number of lines.
enum class InputFormat { Detect, Csv, JsonLines, Json };

class Source {
public:
    virtual ~Source() = default;
    // Up to `size` bytes into `into`; 0 at the end of the input, or after a
    // failure, which failure() then describes.
    virtual std::size_t read(char* into, std::size_t size) = 0;
    virtual std::string failure() const { return {}; }
};

// A source on a text, for the tests and the fuzz target.
class StringSource : public Source {
public:
    explicit StringSource(std::string_view text) : text_(text) {}
    std::size_t read(char* into, std::size_t size) override;

private:
    std::string_view text_;
};

struct RecordReading {
    enum class Kind {
        Record,  // inputs holds the record's scenario
        Bad,     // a record that cannot be read: error says why; the next can be
        Broken,  // the input cannot be read on (a bad header): error says why
        Failed,  // reading the input failed: error says why
        End,
    };
    Kind kind = Kind::End;
    ScenarioInputs inputs;
    std::string error;  // "NAME:LINE: what" ("NAME: what" for Failed), without the program's name
};

// The columns of an input, which fix those of a CSV output whatever its
// records hold: a CSV input's header, or the keys of a JSON input's first
// record, whatever their values.
struct InputColumns {
    std::vector<std::string> carried;  // the columns carried to the output, in their order
    std::bitset<kFieldCount> fields;   // the fields it has a column or key for
    bool pointWritten = false;         // its point is the program's own (pointWritten)
    bool has(catalogue::Figure figure) const;
};

// The inputs every record of an input is shaped like, as far as its
// columns tell: the command line's, with each fallout value and ground zero
// the columns give set to a value of their own (a stay by both its halves,
// a point by its distance downwind or by both halves of its place), and the
// point read by its distances or by its place as a record's is. An output's columns depend on
// which values are given, never on what they are.
ScenarioInputs shapeOf(const ScenarioInputs& defaults, const InputColumns& columns);

class RecordReader {
public:
    static constexpr std::size_t kLongestLine = 64 * 1024;
    // A line longer than kLongestLine is reported as soon as it is found to
    // be; passing over its rest ends the input once this much is passed.
    static constexpr std::size_t kLongestSkip = 16 * 1024 * 1024;

    // `name` is how the messages call the input ("-" is "<stdin>");
    // `defaults` what a record takes for a value it does not give; `passed`
    // the columns carried to the output besides id, name and label.
    RecordReader(Source& source, std::string_view name, InputFormat format, const ScenarioInputs& defaults,
                 std::span<const std::string> passed = {});

    RecordReading next();
    // The input's columns: none before the first next(), nor when the
    // input has no header it can read.
    const InputColumns& columns() const { return inputColumns_; }
    // "NAME:LINE: " of the last line read.
    std::string where() const;

private:
    enum class LineRead { Line, TooLong, Endless, End };
    LineRead nextLine(std::string_view& line);
    bool fill();
    InputFormat detect();
    RecordReading csvRecord(std::string_view line);
    RecordReading jsonRecord(std::string_view line);
    RecordReading nextJsonObject();
    bool carries(std::string_view name) const;
    void scanColumns(std::string_view object);
    bool splitCsv(std::string_view line, std::string& problem);
    RecordReading bad(std::string_view what) const;
    RecordReading broken(std::string_view what) const;

    Source& source_;
    std::string name_;
    InputFormat format_;
    ScenarioInputs defaults_;
    std::string block_;  // the input not yet read: block_[from_, to_)
    std::size_t from_ = 0, to_ = 0;
    bool started_ = false, ended_ = false;
    bool skipping_ = false;    // in the rest of a line too long to hold
    std::size_t skipped_ = 0;  // of that line so far
    std::uint64_t lineNumber_ = 0;
    std::vector<std::string> passed_;
    // JSON: where the reader stands in the text of objects, and the line of
    // the byte at from_.
    enum class JsonPlace { Start, ArrayStart, InArray, AfterItem, Bare, Done } jsonPlace_ = JsonPlace::Start;
    std::uint64_t jsonLine_ = 1;
    // CSV: the header's fields (none for a column passed over, one whose
    // values are carried, or one of the program's output), and the cells of
    // the line being read.
    bool headerRead_ = false;
    struct Column {
        const ScenarioField* field = nullptr;
        catalogue::Units units;  // its values': its name's
        std::string name;        // the field's, as the header names it
        std::string carried;     // the name of a column carried to the output
    };
    bool pointWritten_ = false;  // the header is the program's own, with its point's distance
    std::vector<Column> columns_;
    std::vector<std::string> cells_;
    std::size_t cellCount_ = 0;
    InputColumns inputColumns_;
    bool columnsRead_ = false;  // a JSON input's first record scanned
    std::string text_;          // a JSON string's value
    std::string member_;        // the key of a member of an object within a record
};

}  // namespace kestravo
