// Reading scenario files: CSV with a header and JSON Lines, each value by its
// option's reader, and every bad record named by its line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "request/ScenarioInput.h"

namespace kestravo {
namespace {

// What a reader makes of a whole input: "Y@W" for each record, the error for
// each bad one, "broken: ..." or "failed: ..." for an end of reading.
std::vector<std::string> readAll(std::string_view text, InputFormat format = InputFormat::Detect,
                                 std::string_view name = "in.txt") {
    // The reader is built on this source, so the source is declared first: locals are destroyed in
    // reverse order, and the reader goes before what it reads from.
    StringSource source(text);
    ScenarioInputs defaults;
    // A record that leaves the wind out, leaves its cell empty or gives 0 shows this value, so
    // "yield_kt\n20\n" comes out as "20@15". A test that must tell a wind it read from the default
    // needs a figure other than 15.
    defaults.scenario.windMph = 15;
    RecordReader reader(source, name, format, defaults);
    std::vector<std::string> out;
    // Only Broken, Failed and End leave the loop. A bad record is noted and reading goes on, so
    // one input can show several errors with good records between them, in the order they were
    // read.
    for (;;) {
        const RecordReading r = reader.next();
        switch (r.kind) {
        case RecordReading::Kind::Record:
            // The figures are compared as short text, so what counts is the value read and not its
            // spelling: 1e3 shows as 1000, and 0.5e-0 as 0.5.
            out.push_back(shortestText(r.inputs.scenario.yieldKt) + "@" +
                          shortestText(r.inputs.scenario.windMph));
            break;
        case RecordReading::Kind::Bad:
            // A bad record's message goes in without a prefix. That is how the expected lists tell
            // it from an end of reading, which carries "broken: " or "failed: ".
            out.push_back(r.error);
            break;
        case RecordReading::Kind::Broken:
            out.push_back("broken: " + r.error);
            return out;
        case RecordReading::Kind::Failed:
            out.push_back("failed: " + r.error);
            return out;
        case RecordReading::Kind::End:
            return out;
        }
    }
}

using Lines = std::vector<std::string>;
// This and the next are the tails of range messages. They begin with a semicolon because a test
// puts the key, the value as given and the particular reason before them, as in "in.txt:4:
// yield_kt '300000': too large" and then this text.
const std::string kYieldRange = "; the yield must be above 0 and below 200000 kilotons";
const std::string kWindRange = "; the windspeed must be 8 to 45 mph, or 0 for the default 15";

// Texts follow looser entry rules than JSON numbers: blanks inside a figure are dropped, so " 1 5
// " is 15, and &H marks hexadecimal, so &H14 is 1 * 16 + 4 = 20. The whole list is compared, so a
// comment or blank line taken for a record fails a case just as a missing record does.
TEST(ScenarioInput, ReadsCsvAndJsonLines) {
    const struct {
        std::string text;
        Lines records;
    } cases[] = {
        // CSV: comments, blank lines, CR LF, quotes, blanks around the cells, a missing column
        {"yield_kt,windspeed_mph\n20,15\n1000,45\n", {"20@15", "1000@45"}},
        {"# a comment\n\nyield_kt\n20\n  # another\n\n5\n", {"20@15", "5@15"}},
        {"windspeed_mph,yield_kt\r\n30,20\r\n", {"20@30"}},
        {"yield_kt,windspeed_mph\n\" 1 5 \",\"&H14\"\n", {"15@20"}},
        {"yield_kt,windspeed_mph\n 20 , 30 \n", {"20@30"}},
        {"yield_kt,windspeed_mph\n20,\n20, \n20,0\n", {"20@15", "20@15", "20@15"}},  // empty: the default
        {"\xEF\xBB\xBFyield_kt\n7\n", {"7@15"}},                                     // a byte order mark
        {"yield_kt\n8\n9", {"8@15", "9@15"}},                                        // no last newline
        {"yield_kt,lat,lon,bearing_deg\n20,51.5,-0.12,45\n", {"20@15"}},
        // JSON Lines: numbers, texts by the entry rules, null, escapes, blanks
        {"{\"yield_kt\": 20}\n{\"yield_kt\": 1e3, \"windspeed_mph\": 45}\n", {"20@15", "1000@45"}},
        {"{\"windspeed_mph\":\"&H14\",\"yield_kt\":\"1 5\"}\n", {"15@20"}},
        {"\n  {\"yield_kt\": 20, \"windspeed_mph\": null}  \r\n\n", {"20@15"}},
        {"{\"yield_kt\": \"\\u0032\\u0030\"}\n", {"20@15"}},
        {"{\"yield_kt\": -0.5e1}\n", {"in.txt:1: yield_kt '-0.5e1': not above 0" + kYieldRange}},
        // a byte order mark before JSON that ends without a newline: at the end of
        // the input the mark's bytes are moved off the front, and the format is
        // still told from the object's own first line
        {"\xEF\xBB\xBF{\"yield_kt\": 20}", {"20@15"}},
        {"\xEF\xBB\xBF{\"", {"in.txt:1: not a JSON object: an unclosed string at column 3"}},
    };
    for (const auto& c : cases) {
        // The cases share one assertion, so the input is attached to any failure; without it the
        // output would not say which case broke.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(readAll(c.text), c.records);
    }
}

TEST(ScenarioInput, NamesEachBadRecordByItsLineAndReadsOn) {
    const struct {
        std::string text;
        Lines records;
    } cases[] = {
        {"yield_kt,windspeed_mph\n20,15\n# c\n300000,15\n5,7.99\n6,50\n,20\n7,8\n",
         {"20@15", "in.txt:4: yield_kt '300000': too large" + kYieldRange,
          "in.txt:5: windspeed_mph '7.99': too low" + kWindRange,
          "in.txt:6: windspeed_mph '50': too high" + kWindRange, "in.txt:7: no yield_kt", "7@8"}},
        {"yield_kt,windspeed_mph\n1,2,3\n4\n\"5,9\n\"6\"x,9\n\"7\",\"1\x01\"\n",
         {"in.txt:2: 3 cells where the header has 2", "in.txt:3: 1 cell where the header has 2",
          "in.txt:4: a quote left open in column 1", "in.txt:5: more after a closing quote in column 1",
          "in.txt:6: windspeed_mph '1\\x01': not a number" + kWindRange}},
        {"{\"yield_kt\": 20}\n{\"yeld_kt\": 1}\n{\"yield_kt\": 1, \"yield_kt\": 2}\n{\"windspeed_mph\": 20}\n"
         "[1]\n{\"yield_kt\": true}\n{\"yield_kt\": {}}\n{\"yield_kt\": 1,}\n{\"yield_kt\": 1} x\n"
         "{\"yield_kt\": \"1\n{\"yield_kt\": \"\\q\"}\n{\"yield_kt\": 1 2}\n{\"yield_kt\": 3}\n",
         {"20@15", "in.txt:2: unknown key 'yeld_kt' (kestravo --help lists the keys)",
          "in.txt:3: key 'yield_kt' twice", "in.txt:4: no yield_kt",
          "in.txt:5: not a JSON object: '{' expected at column 1",
          "in.txt:6: yield_kt: a number or a text wanted", "in.txt:7: yield_kt: a number or a text wanted",
          "in.txt:8: not a JSON object: a key in quotes expected at column 16",
          "in.txt:9: not a JSON object: more after the object at column 17",
          "in.txt:10: not a JSON object: an unclosed string at column 16",
          "in.txt:11: not a JSON object: an unknown escape at column 17",
          "in.txt:12: not a JSON object: ',' or '}' expected at column 16", "3@15"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(readAll(c.text), c.records);
    }
}

// JSON numbers by JSON's grammar, refused as such before any value is
// judged (0x10 is not read as 0, 020 not as 20); texts still go to the
// entry rules.
TEST(ScenarioInput, JsonNumbersFollowJsonsGrammar) {
    for (const char* number : {"2e", "2e+", "020", "20.", "0x10", ".5", "+1", "01", "-01", "1.5.2", "-",
                               "1e5e", "Infinity", "NaN", "twenty", "20kt"}) {
        SCOPED_TRACE(number);
        // A valid key goes first so that the reported column shows where the value starts and not
        // merely where the first value would be: {"windspeed_mph": 20, "yield_kt": and its blank
        // take 34 characters, so the number begins at 35. The column stays at 35 whichever
        // character of the number breaks the grammar.
        const std::string line = std::string("{\"windspeed_mph\": 20, \"yield_kt\": ") + number + "}\n";
        EXPECT_EQ(readAll(line), Lines{"in.txt:1: not a JSON object: yield_kt: '" + std::string(number) +
                                       "' is not a JSON number, at column 35"});
    }
    // Both of these are proper JSON numbers, so they pass the grammar and are refused by the
    // yield's range instead, with the sign echoed as it was written.
    EXPECT_EQ(readAll("{\"yield_kt\": 0}\n{\"yield_kt\": -0}\n"),
              (Lines{"in.txt:1: yield_kt '0': not above 0" + kYieldRange,
                     "in.txt:2: yield_kt '-0': not above 0" + kYieldRange}));
    // Fraction, exponent sign and capital E are all in the grammar: 2.5e+1 is 25 and 0.2e2 is 20.
    // The quoted "&H10" is a text, so it goes by the entry rules and gives 16. -1e999 is well
    // formed but beyond a double, so it gets past the grammar and is refused as an overflow of the
    // value.
    EXPECT_EQ(readAll("{\"yield_kt\": 2.5e+1}\n{\"yield_kt\": 1E2, \"windspeed_mph\": 0.2e2}\n"
                      "{\"yield_kt\": 0.5e-0}\n{\"yield_kt\": \"&H10\"}\n{\"yield_kt\":-1e999}\n"),
              (Lines{"25@15", "100@20", "0.5@15", "16@15",
                     "in.txt:5: yield_kt '-1e999': not a number (Overflow)" + kYieldRange}));
    // A character that can start neither a number nor a word gets its own message, unlike "twenty"
    // above, which is reported as a number that does not follow the grammar.
    EXPECT_EQ(readAll("{\"yield_kt\": @}\n"),
              Lines{"in.txt:1: not a JSON object: yield_kt: a value expected at column 14"});
}

// A record's values and keys echo in messages with their C1 controls
// escaped, however they came: a JSON escape, UTF-8 or a stray byte.
TEST(ScenarioInput, MessagesEscapeC1Controls) {
    EXPECT_EQ(readAll("{\"yield_kt\": \"\\u009b2J\"}\n{\"yield_kt\": \"\xc2\x9d"
                      "0;t\x9c\"}\n"
                      "{\"\\u0085\": 1}\n{\"yield_kt\": \"\\u00a0\\u00e9\"}\n"),
              (Lines{"in.txt:1: yield_kt '\\xc2\\x9b2J': not a number" + kYieldRange,
                     "in.txt:2: yield_kt '\\xc2\\x9d0;t\\x9c': not a number" + kYieldRange,
                     "in.txt:3: unknown key '\\xc2\\x85' (kestravo --help lists the keys)",
                     "in.txt:4: yield_kt '\xc2\xa0\xc3\xa9': not a number" + kYieldRange}));
    // CSV cells arrive as raw bytes with no decoding step before them, so the same escaping has to
    // hold for plain and for quoted cells. The 07 byte is a control below 0x20 and is escaped as
    // well.
    EXPECT_EQ(readAll("yield_kt,windspeed_mph\n20,\x9d"
                      "0;title\x07\n\"\xc2\x9b"
                      "2J\",10\n"),
              (Lines{"in.txt:2: windspeed_mph '\\x9d0;title\\x07': not a number" + kWindRange,
                     "in.txt:3: yield_kt '\\xc2\\x9b2J': not a number" + kYieldRange}));
    // A column name goes through the same escaping as a value. An unknown column ends the input,
    // where an unknown JSON key costs only its own record.
    EXPECT_EQ(readAll("yield_kt,\x9b"
                      "2J\n"),
              Lines{"broken: in.txt:1: unknown column '\\x9b2J' (kestravo --help lists the keys)"});
    // The input's name is part of every such message, so it is escaped too. This literal is split
    // because the letter b would otherwise be read as one more hex digit.
    EXPECT_EQ(readAll("{\"yield_kt\": \"x\"}\n", InputFormat::Detect,
                      "a\x9b"
                      "b.jsonl"),
              Lines{"a\\x9bb.jsonl:1: yield_kt 'x': not a number" + kYieldRange});
}

// Each record as "Y@W" and its carried values ("id=A" for a text, "id:7"
// for a JSON number or word), or its error; the end of reading as readAll.
std::vector<std::string> readCarried(std::string_view text, std::vector<std::string> passed = {}) {
    // Unlike readAll, this names the input "in", hands the reader a list of further columns to
    // carry, and marks Broken and Failed alike with "end: ".
    StringSource source(text);
    RecordReader reader(source, "in", InputFormat::Detect, ScenarioInputs{}, passed);
    std::vector<std::string> out;
    for (;;) {
        const RecordReading r = reader.next();
        if (r.kind == RecordReading::Kind::End) return out;
        // A bad record adds its bare message and the loop goes on. Broken and Failed add theirs
        // behind "end: " and return, as there is nothing further to ask the reader for.
        if (r.kind != RecordReading::Kind::Record) {
            out.push_back((r.kind == RecordReading::Kind::Bad ? "" : "end: ") + r.error);
            if (r.kind != RecordReading::Kind::Bad) return out;
            continue;
        }
        std::string record =
            shortestText(r.inputs.scenario.yieldKt) + "@" + shortestText(r.inputs.scenario.windMph);
        // The values are joined in the order the reader lists them, which the tests expect to be
        // the record's own order. The sign between name and text keeps the type visible: the text
        // "7" shows as id=7 and the number as id:7.
        for (const CarriedValue& c : r.inputs.carried)
            record += " " + c.name + (c.isText ? "=" : ":") + c.text;
        out.push_back(record);
    }
}

TEST(ScenarioInput, IdNameLabelAndPassedColumnsAreCarriedUnchanged) {
    // Carried cells keep their blanks, where a yield or wind cell loses them: " 7 " stays " 7 ".
    // Within quotes a doubled quote becomes one and a comma is plain text. The empty last cell is
    // carried as an empty text and not left out.
    EXPECT_EQ(readCarried("label,yield_kt,id,name\n\" a, \"\"b\"\" \",20, 7 ,\n"),
              Lines{"20@15 label= a, \"b\"  id= 7  name="});
    EXPECT_EQ(readCarried("{\"id\": 7, \"yield_kt\": 20, \"name\": \"x\\u00e9\", \"label\": null}\n"
                          "{\"yield_kt\": 5, \"id\": -1.5e3}\n{\"id\": true, \"yield_kt\": 6}\n"),
              (Lines{"20@15 id:7 name=x\xc3\xa9 label:null", "5@15 id:-1.5e3", "6@15 id:true"}));
    // A column outside the known ones is carried only when the caller names it. The next check
    // reads the same kind of header without that list and expects the input to end there.
    EXPECT_EQ(readCarried("site,yield_kt,run\nA,20,3\n", {"site", "run"}), Lines{"20@15 site=A run=3"});
    EXPECT_EQ(readCarried("site,yield_kt\nA,20\n"),
              Lines{"end: in:1: unknown column 'site' (kestravo --help lists the keys)"});
    EXPECT_EQ(readCarried("id,yield_kt,id\n"), Lines{"end: in:1: column 'id' twice"});
    // A carried value is still held to the rules of its record: a key given twice, an array, or a
    // number such as 01 that JSON does not allow makes the record bad, even though nothing is
    // calculated from the value.
    EXPECT_EQ(readCarried("{\"id\": 1, \"id\": 2, \"yield_kt\": 1}\n{\"id\": [1], \"yield_kt\": 1}\n"
                          "{\"id\": 01, \"yield_kt\": 1}\n"),
              (Lines{"in:1: key 'id' twice", "in:2: id: a number or a text wanted",
                     "in:3: not a JSON object: id: '01' is not a JSON number, at column 8"}));
}

// The program's own outputs read back: their figures (in any unit system)
// are passed over, lists and objects within each other included; a key or
// column that is neither an input nor one of them is still refused.
TEST(ScenarioInput, TheProgramsOwnFiguresArePassedOver) {
    // Skipping a nested value has to follow strings as well as brackets: the text "]}" inside
    // fallout_contours closes nothing. Names are matched at their own level, so the "id" within
    // kestravo and the "name" within shelter are not carried, and the record shows as a bare
    // "20@15".
    EXPECT_EQ(
        readCarried(
            "{\"yield_kt\": 20.0, \"display_unit\": \"KILOTONS\", \"fallout_contours\": "
            "[{\"dose_rate_r_per_hr\": "
            "3000.0, \"x\": [[1, {\"y\": null}], \"]}\"]}], \"prompt_dose\": [], \"casualty_radius_km\": 1, "
            "\"fusion_warning\": false, \"point\": {\"downwind_miles\": 5.0, \"crosswind_miles\": 1.0, "
            "\"stay_dose_rad\": [1.0, null]}, \"shelter\": {\"name\": \"PF 40\", \"transmission\": "
            "[0.025, 0.025]}, \"kestravo\": {\"version\": \"1\", \"caveats\": [{\"id\": \"a\"}]}}\n"),
        Lines{"20@15"});
    // A near miss such as displayunit is refused, so passing over known figures does not hide a
    // misspelt key. A passed-over value must still be well-formed JSON: after [1, a value has to
    // follow, and the brace found there is character 41.
    EXPECT_EQ(readCarried(
                  "{\"yield_kt\": 20, \"displayunit\": 1}\n{\"yield_kt\": 20, \"fallout_contours\": [1,}\n"),
              (Lines{"in:1: unknown key 'displayunit' (kestravo --help lists the keys)",
                     "in:2: not a JSON object: a value expected at column 41"}));
    // In CSV the nested figures are flat columns whose names end in a dose, a rate or a time.
    // Empty cells and words such as false are accepted in them, as their contents are not judged.
    EXPECT_EQ(
        readCarried(
            "yield_kt,display_yield,downwind_miles_3000,tip_stay_dose_sheltered_best_rad_30,"
            "prompt_dose_miles_0_001,point_stay_limit_band_high_h,shelter_transmission_low,fusion_warning,"
            "caveat_fusion_overestimate\n"
            "20,20.0,3.6,,2.4,,0.05,false,true\n"),
        Lines{"20@15"});
    // The program's own point, placed on the map: read by its distances.
    EXPECT_EQ(
        readCarried("yield_kt,point_downwind_miles,point_crosswind_miles,point_distance_miles,point_lat,"
                    "point_lon\n20,5,1,5.1,1.01,2.1\n"),
        Lines{"20@15"});
    EXPECT_EQ(readCarried("yield_kt,point_downwind_miles,point_lat,point_lon\n20,5,1.01,2.1\n"),
              Lines{"in:2: point_downwind_miles and point_lat both place the point: give one"});
    // The number in the column's name matters: downwind_miles_3000 is passed over above, while
    // 3001 is unknown. A header with no rows under it is enough to bring the error out.
    EXPECT_EQ(readCarried("yield_kt,downwind_miles_3001\n"),
              Lines{"end: in:1: unknown column 'downwind_miles_3001' (kestravo --help lists the keys)"});
}

// JSON objects over lines: an array of them, or one after another; each
// record named by the line it starts on, a bad one passed over.
TEST(ScenarioInput, JsonObjectsOverLines) {
    EXPECT_EQ(readCarried("[\n  {\n    \"id\": \"a\",\n    \"yield_kt\": 20\n  },\n  {\"yield_kt\": 0},\n"
                          "  {\"yield_kt\": 30, \"note\": \"}\"}\n,{\"yield_kt\": 40}]\n"),
              (Lines{"20@15 id=a", "in:6: yield_kt '0': not above 0" + kYieldRange,
                     "in:7: unknown key 'note' (kestravo --help lists the keys)", "40@15"}));
    // Objects one after another need no commas. Each runs to its own closing brace and not to the
    // end of a line.
    EXPECT_EQ(readCarried("{\n  \"yield_kt\": 1\n}\n{\n  \"yield_kt\": 2\n}\n"), (Lines{"1@15", "2@15"}));
    // An empty array is a complete input with no records; it ends without an error.
    EXPECT_EQ(readCarried("[]"), Lines{});
    // Once an array is damaged there is no line end to start again from, so these end the input.
    // In JSON Lines a line holding [1] is one bad record, but as the first thing in the input the
    // bracket opens an array, and the same text is the end of it.
    const struct {
        std::string text;
        std::string end;
    } broken[] = {
        {"[{\"yield_kt\": 1}", "not a JSON array: its ']' is missing"},
        {"[{\"yield_kt\": 1} {\"yield_kt\": 2}]", "not a JSON array: ',' or ']' expected"},
        {"[{\"yield_kt\": 1}] x", "more after the JSON array"},
        {"[1]", "not a JSON object: '{' expected"},
        {"[{\"yield_kt\": \"1}]", "not a JSON object: it is not closed"},
        {"[{\"yield_kt\": 1, \"id\": \"" + std::string(RecordReader::kLongestLine, 'x') + "\"}]",
         "a record longer than 65536 bytes"},
    };
    for (const auto& c : broken) {
        // One case holds more than 65536 characters; forty are enough to recognise it by.
        SCOPED_TRACE(c.text.substr(0, 40));
        const Lines got = readCarried(c.text);
        // This must stop the test, as back() on an empty vector is undefined. Only the last entry
        // is compared: what was read before the damage is not what these cases are about.
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(got.back(), "end: in:1: " + c.end);
    }
}

// A header decides how every row under it is read, so an error in it ends the input where an error
// in a row would not. A missing yield_kt column is found here, before any row, while an empty
// yield cell is a matter for its own record.
TEST(ScenarioInput, AHeaderItCannotReadEndsTheInput) {
    const struct {
        std::string text;
        std::string error;
    } cases[] = {
        {"yield_kt,depth\n1,2\n", "in.txt:1: unknown column 'depth' (kestravo --help lists the keys)"},
        {"yield_kt,yield_kt\n1,2\n", "in.txt:1: column 'yield_kt' twice"},
        {"windspeed_mph\n20\n", "in.txt:1: no yield_kt column"},
        {"\"yield_kt\n", "in.txt:1: a quote left open in column 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The list holds exactly one entry, so this also checks that the row under an unreadable
        // header produces neither a record nor an error of its own.
        EXPECT_EQ(readAll(c.text), Lines{"broken: " + c.error});
    }
}

TEST(ScenarioInput, TheFormatIsTheFirstCharacterOrTheOneGiven) {
    // Blanks, a line end and a tab may come before the first character that tells the format.
    EXPECT_EQ(readAll(" \n\t{\"yield_kt\": 2}\n"), Lines{"2@15"});
    // The given format wins over what the text looks like. Read as CSV the object is one header
    // cell, and its quotes are kept because the cell does not begin with one.
    EXPECT_EQ(readAll("{\"yield_kt\": 2}\n", InputFormat::Csv),
              Lines{"broken: in.txt:1: unknown column '{\"yield_kt\": 2}' (kestravo --help lists the keys)"});
    EXPECT_EQ(readAll("yield_kt\n2\n", InputFormat::JsonLines),
              (Lines{"in.txt:1: not a JSON object: '{' expected at column 1",
                     "in.txt:2: not a JSON object: '{' expected at column 1"}));
    // Nothing at all is no error, even though there is no yield_kt column either.
    EXPECT_EQ(readAll("", InputFormat::Detect), Lines{});
    // A file's name with control characters in it stays on the message's line.
    EXPECT_EQ(readAll("yield_kt\nx\n", InputFormat::Detect, "a\x1b[2J\n.csv"),
              Lines{"a\\x1b[2J\\n.csv:2: yield_kt 'x': not a number" + kYieldRange});
    // The name "-" is shown as <stdin> in messages. The value -1 is unrelated and is echoed as
    // given.
    EXPECT_EQ(readAll("yield_kt\n-1\n", InputFormat::Detect, "-"),
              Lines{"<stdin>:2: yield_kt '-1': not above 0" + kYieldRange});
}

TEST(ScenarioInput, LinesAcrossBlocksAndLinesTooLongToHold) {
    // Enough records that the lines cross the reader's blocks.
    std::string text = "yield_kt,windspeed_mph\n";
    Lines want;
    // The yields run from 1 to 199 and the winds from 10 to 39, so all records are in range and
    // none falls back on the default wind. 199 and 30 share no factor, so a pair comes round again
    // only after 5970 lines, and a line lost, doubled or joined at a block's edge shows up. The
    // first record is "2@11".
    for (int i = 1; i <= 30000; ++i) {
        text += std::to_string(i % 199 + 1) + ",  " + std::to_string(i % 30 + 10) + "\n";
        want.push_back(std::to_string(i % 199 + 1) + "@" + std::to_string(i % 30 + 10));
    }
    EXPECT_EQ(readAll(text), want);
    // The filler is blanks on purpose. Cut at the limit, the line would read as a plain 2 and pass
    // as a good record, so the test shows that an overlong line is refused and not shortened.
    const std::string longCell(RecordReader::kLongestLine + 10, ' ');
    EXPECT_EQ(readAll("yield_kt\n1\n2" + longCell + "\n3\n2" + longCell),
              (Lines{"1@15", "in.txt:3: a line longer than 65536 bytes", "3@15",
                     "in.txt:5: a line longer than 65536 bytes"}));
}

// A text, then `repeats` copies of a byte (without end when npos), then a
// text; counts the bytes it has given.
class RepeatingSource : public Source {
public:
    // With repeats at npos the middle part has no end and the text in after is not reached; the
    // tests leave it empty then.
    RepeatingSource(std::string before, char repeated, std::size_t repeats, std::string after)
        : before_(std::move(before)), repeated_(repeated), repeats_(repeats), after_(std::move(after)) {}
    // Fills the buffer across the borders of the three parts, so it returns less than size only
    // when all of them are used up, and 0 on calls after that. A short read therefore means the
    // end here, and the reader gets full blocks until then.
    std::size_t read(char* into, std::size_t size) override {
        std::size_t n = 0;
        while (n < size) {
            if (!before_.empty()) {
                into[n++] = before_.front();
                before_.erase(0, 1);
            } else if (repeats_ > 0) {
                // The run is bounded by the room left in the buffer and by the copies left to
                // give. For an endless source npos is the larger, so the room decides.
                const std::size_t run = std::min(size - n, repeats_);
                std::fill_n(into + n, run, repeated_);
                n += run;
                // npos stands for "without end" and must stay as it is. Counted down, it would
                // turn into an ordinary large number on the first read, and the source would have
                // an end.
                if (repeats_ != std::string::npos) repeats_ -= run;
            } else if (!after_.empty()) {
                into[n++] = after_.front();
                after_.erase(0, 1);
            } else {
                break;
            }
        }
        // Counted over all calls, so that a test can bound how far the reader went into an input
        // that has no end of its own.
        given += n;
        return n;
    }
    std::size_t given = 0;

private:
    std::string before_;
    char repeated_;
    std::size_t repeats_;
    std::string after_;
};

// The bound called soon is 65536 + 2 * 65536 = 196608 bytes. Without it a reader that swallowed
// megabytes before speaking up would still give the right message, and only the count of bytes
// given shows the difference.
TEST(ScenarioInput, ALineTooLongIsSaidAtOnceAndOneWithoutAnEndEndsTheInput) {
    // Read no further than the limit and a block past it before saying so.
    const std::size_t soon = RecordReader::kLongestLine + 2 * 64 * 1024;
    {
        // Zero bytes never make a line end, so the very first line is the overlong one. It would
        // be the header, and with no header no row can be read, hence Broken and not Bad.
        RepeatingSource endless("", '\0', std::string::npos, "");
        RecordReader reader(endless, "/dev/zero", InputFormat::Detect, ScenarioInputs{});
        const RecordReading header = reader.next();
        EXPECT_EQ(header.kind, RecordReading::Kind::Broken);
        EXPECT_EQ(header.error, "/dev/zero:1: a header longer than 65536 bytes");
        EXPECT_LE(endless.given, soon);
    }
    {
        RepeatingSource endless("{\"yield_kt\": 20}\n{", 'y', std::string::npos, "");
        RecordReader reader(endless, "-", InputFormat::Detect, ScenarioInputs{});
        EXPECT_EQ(reader.next().kind, RecordReading::Kind::Record);
        // The error comes back before the rest of the line is read, so a caller that stops at the
        // first bad record does not wait for an end that never comes. Only the next call to next()
        // begins to skip.
        const RecordReading tooLong = reader.next();
        EXPECT_EQ(tooLong.kind, RecordReading::Kind::Bad);
        EXPECT_EQ(tooLong.error, "<stdin>:2: a line longer than 65536 bytes");
        EXPECT_LE(endless.given, soon);
        // Passing over the rest (--keep-going) ends too.
        const RecordReading rest = reader.next();
        EXPECT_EQ(rest.kind, RecordReading::Kind::Broken);
        EXPECT_EQ(rest.error, "<stdin>:2: a line longer than 16777216 bytes: the rest is not read");
        EXPECT_LE(endless.given, RecordReader::kLongestSkip + soon);
    }
    {
        // A long line that does end is passed over, across many blocks.
        RepeatingSource ending("yield_kt\n1\n", '5', 3 * 1024 * 1024, "\n7\n");
        RecordReader reader(ending, "in.csv", InputFormat::Detect, ScenarioInputs{});
        EXPECT_EQ(reader.next().kind, RecordReading::Kind::Record);
        const RecordReading tooLong = reader.next();
        EXPECT_EQ(tooLong.error, "in.csv:3: a line longer than 65536 bytes");
        const RecordReading after = reader.next();
        // Asserted and not just expected, since the yield on the next line means something only if
        // a record was read.
        ASSERT_EQ(after.kind, RecordReading::Kind::Record);
        EXPECT_EQ(after.inputs.scenario.yieldKt, 7);
        EXPECT_EQ(reader.next().kind, RecordReading::Kind::End);
    }
}

class FailingSource : public Source {
public:
    // The first call gives the whole text, a header and one record, and later calls return 0 just
    // as a finished input would. failure() is then the only thing that tells a broken read from a
    // normal end.
    std::size_t read(char* into, std::size_t size) override {
        if (given_) return 0;
        given_ = true;
        const std::string_view text = "yield_kt\n20\n";
        std::copy(text.begin(), text.end(), into);
        return std::min(size, text.size());
    }
    // The reason is there as soon as the first read has been made, before the bytes of that read
    // are used up. The reader is thus expected to hand out the record it already holds and to
    // report the failure after it.
    std::string failure() const override { return given_ ? "read failed: Input/output error" : ""; }

private:
    bool given_ = false;
};

TEST(ScenarioInput, AFailedReadEndsTheInputWithItsReason) {
    FailingSource source;
    RecordReader reader(source, "data.csv", InputFormat::Detect, ScenarioInputs{});
    EXPECT_EQ(reader.next().kind, RecordReading::Kind::Record);
    // With failure() ignored this would be a plain End, and a truncated input would pass for a
    // complete one. The message has the input's name but no line, as the failure belongs to no
    // record.
    const RecordReading end = reader.next();
    EXPECT_EQ(end.kind, RecordReading::Kind::Failed);
    EXPECT_EQ(end.error, "data.csv: read failed: Input/output error");
}

// One input given twice in a record: by two keys of one value (in two unit
// systems, or flat and in the point object), or the point by its distances
// and by its place. Refused naming both keys; the program's own records,
// which carry the point both ways in one object or beside its distance,
// still read.
TEST(ScenarioInput, AnInputGivenTwiceIsRefused) {
    // The pair is refused even when both values agree: 20 rad and 0.2 Gy are the same dose, and
    // basement is given twice over. In the "same value" messages the keys stand in the order the
    // record has them. A clash of columns shows in the CSV header and ends the input, whereas in
    // JSON it costs only its record. A second point object is allowed to open, but the member it
    // repeats is not.
    const struct {
        std::string text, error;
    } cases[] = {
        {R"({"yield_kt": 20, "windspeed_mph": 20, "windspeed_kmh": 30})",
         "in:1: keys 'windspeed_mph' and 'windspeed_kmh' give the same value: give one"},
        {R"({"yield_kt": 20, "dose_limit_rad": 20, "dose_limit_gy": 0.2})",
         "in:1: keys 'dose_limit_rad' and 'dose_limit_gy' give the same value: give one"},
        {R"({"yield_kt": 20, "point_downwind_miles": 2, "point": {"downwind_km": 3}})",
         "in:1: keys 'point_downwind_miles' and 'point.downwind_km' give the same value: give one"},
        {R"({"yield_kt": 20, "point": {"crosswind_miles": 3}, "point_crosswind_miles": 2})",
         "in:1: keys 'point.crosswind_miles' and 'point_crosswind_miles' give the same value: give one"},
        {R"({"yield_kt": 20, "point": {"downwind_miles": 1, "downwind_km": 2}})",
         "in:1: keys 'point.downwind_miles' and 'point.downwind_km' give the same value: give one"},
        {R"({"yield_kt": 20, "point": {"downwind_miles": 1}, "point": {"downwind_miles": 2}})",
         "in:1: key 'point.downwind_miles' twice"},
        {R"({"yield_kt": 20, "lat": 0, "lon": 0, "point_lat": 1, "point_lon": 1, "point": {"downwind_miles": 1}})",
         "in:1: point_lat and point.downwind_miles both place the point: give one"},
        {R"({"yield_kt": 20, "lat": 0, "lon": 0, "point": {"lat": 1, "lon": 1}, "point_downwind_km": 1})",
         "in:1: point_downwind_km and point.lat both place the point: give one"},
        {"yield_kt,windspeed_kmh,windspeed_mph\n20,30,20\n",
         "end: in:1: columns 'windspeed_kmh' and 'windspeed_mph' give the same value: give one"},
        {"yield_kt,rate_below_r_per_hr,rate_below_gy_per_h\n20,1,0.01\n",
         "end: in:1: columns 'rate_below_r_per_hr' and 'rate_below_gy_per_h' give the same value: give one"},
        {"yield_kt,point_downwind_miles,point_downwind_km\n20,1,2\n",
         "end: in:1: columns 'point_downwind_miles' and 'point_downwind_km' give the same value: give one"},
        {"yield_kt,shelter,shelter_name\n20,basement,basement\n",
         "end: in:1: columns 'shelter' and 'shelter_name' give the same value: give one"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A single expected entry means that no record comes out beside the error: neither of the
        // two values is silently preferred.
        EXPECT_EQ(readCarried(c.text), Lines{c.error});
    }
    // The program's own: the point both ways in its object, or beside its
    // distance; the shelter's name as its object writes it.
    EXPECT_EQ(
        readCarried(
            R"({"yield_kt": 20, "lat": 0, "lon": 0, "point": {"downwind_miles": 1, )"
            R"("crosswind_miles": 0, "distance_miles": 1, "lat": 1, "lon": 0}, "shelter": {"name": "basement"}})"),
        Lines{"20@15"});
    // The distance column marks this row as the program's own output, which is why the place and
    // the distances may stand together. Ground zero is given here too, unlike in the earlier row
    // with both.
    EXPECT_EQ(readCarried("yield_kt,lat,lon,point_downwind_km,point_crosswind_km,point_distance_km,point_lat,"
                          "point_lon,shelter_name\n20,0,0,1,0,1,1,0,basement\n"),
              Lines{"20@15"});
}

}  // namespace
}  // namespace kestravo

namespace kestravo {
namespace {

// The fallout request of the one record of a text, or its error.
struct Read {
    // Set only when a record was read; otherwise it is empty and the error holds the reason.
    std::optional<FalloutRequest> fallout;
    std::string error;
};
// Asks for one record and no more, so later lines of the text are not looked at. Bad and Broken
// both end up as a plain error, which lets CSV header errors and record errors be checked in the
// same way.
Read readFallout(std::string_view text, const ScenarioInputs& defaults = {}) {
    StringSource source(text);
    RecordReader reader(source, "in", InputFormat::Detect, defaults);
    const RecordReading r = reader.next();
    if (r.kind == RecordReading::Kind::Record) return {r.inputs.fallout, {}};
    return {std::nullopt, r.error};
}

// The tolerance is relative for large figures and 1e-12 flat for those below 1, so that converted
// values are not held to the last bit: for 50 it allows 5e-11. A NaN compares false and so counts
// as not near.
bool near(double a, double b) { return std::fabs(a - b) <= 1e-12 * std::max(1.0, std::fabs(b)); }

// What the program writes reads back: a stay with no end, every unit
// system's keys (each read in its own unit), a point given on the map, and
// the keys of --stay-for and --rate-below.
TEST(ScenarioInput, WhatTheReportsWriteReadsBack) {
    // Stands for a command line with --stay 1,5, a stay from hour 1 to hour 5. The cases using it
    // show which half of the stay a record replaces.
    ScenarioInputs stayGiven;
    stayGiven.falloutTexts.stay = "1,5";
    ScenarioInputs metric;
    // The units are set before the next line because falloutUnits is built from them. In the other
    // order it would be built from the default system, and the point text below would not be taken
    // as km.
    metric.units = {catalogue::Units::System::Metric, catalogue::Units::Dose::Gray};
    metric.falloutUnits = FalloutUnits::all(metric.units);
    // 1.609344 km is one mile, so this point is 0 downwind and 1 mile crosswind once it is
    // converted.
    metric.falloutTexts.point = "0,1.609344";  // --point in km
    using Check = bool (*)(const FalloutRequest&);
    // The checks are lambdas that capture nothing, so they convert to the plain function pointer
    // in Check. A case without defaults is read with a fresh ScenarioInputs.
    const struct {
        std::string text;
        Check holds;
        const ScenarioInputs* defaults = nullptr;
    } cases[] = {
        // the stay's open end: empty, inf or null beside a start, or --stay's
        {"yield_kt,stay_start_h,stay_end_h\n20,2,\n",
         [](const FalloutRequest& f) { return f.stay->startHours == 2 && std::isinf(f.stay->endHours); }},
        {"yield_kt,stay_start_h,stay_end_h\n20,2,inf\n",
         [](const FalloutRequest& f) { return std::isinf(f.stay->endHours); }},
        {R"({"yield_kt": 20, "stay_start_h": 0.0, "stay_end_h": null})",
         [](const FalloutRequest& f) { return f.stay->startHours == 0 && std::isinf(f.stay->endHours); }},
        {R"({"yield_kt": 20, "stay_end_h": null})", [](const FalloutRequest& f) { return !f.stay; }},
        // without the record's start, a null end is as if not there
        {R"({"yield_kt": 20, "stay_end_h": null})",
         [](const FalloutRequest& f) { return f.stay->startHours == 1 && f.stay->endHours == 5; },
         &stayGiven},
        {"yield_kt,stay_start_h,stay_end_h\n20,,\n",
         [](const FalloutRequest& f) { return f.stay->startHours == 1 && f.stay->endHours == 5; },
         &stayGiven},
        {R"({"yield_kt": 20, "stay_start_h": 3, "stay_end_h": null})",
         [](const FalloutRequest& f) { return f.stay->startHours == 3 && std::isinf(f.stay->endHours); },
         &stayGiven},
        {R"({"yield_kt": 20, "stay_start_h": 2})",
         [](const FalloutRequest& f) { return f.stay->startHours == 2 && f.stay->endHours == 5; },
         &stayGiven},
        // each key in its own unit, whatever the command line's
        {R"({"yield_kt": 20, "point_downwind_km": 16.09344, "dose_limit_gy": 0.5, "rate_below_gy_per_h": 0.02})",
         [](const FalloutRequest& f) {
             // The request keeps miles, rad and R/h: 16.09344 km / 1.609344 is 10 miles, 0.5 Gy *
             // 100 is 50, and 0.02 Gy/h * 100 is 2.
             return near(f.point->plume.downwindMiles, 10) && near(*f.doseLimitR, 50) &&
                    near(*f.rateBelowRPerHr, 2);
         }},
        {R"({"yield_kt": 20, "point": {"downwind_km": 16.09344, "crosswind_km": -1.609344, "distance_km": 16.2}})",
         [](const FalloutRequest& f) {
             // A negative crosswind distance keeps its sign through the conversion. No latitude is
             // given, so the point has no place on the map.
             return near(f.point->plume.downwindMiles, 10) && near(f.point->plume.crosswindMiles, -1) &&
                    !f.point->at;
         }},
        {"yield_kt,point_downwind_miles,dose_limit_rad,rate_below_r_per_hr\n20,10,50,2\n",
         [](const FalloutRequest& f) {
             // Compared exactly, since values already in the request's own units need no
             // conversion. Any trace of the metric defaults would show: 10 taken as km would be
             // about 6.2 miles.
             return f.point->plume.downwindMiles == 10 && *f.doseLimitR == 50 && *f.rateBelowRPerHr == 2;
         },
         &metric},
        // a half in miles, the other the command line's in km
        {R"({"yield_kt": 20, "point_downwind_miles": 10})",
         [](const FalloutRequest& f) {
             // The crosswind half comes from the default point, 1.609344 km or 1 mile, and is
             // converted by its own unit although the record's half is in miles.
             return f.point->plume.downwindMiles == 10 && near(f.point->plume.crosswindMiles, 1);
         },
         &metric},
        {R"({"yield_kt": 20, "stay_for_h": 3, "dose_limit_rad": 5})",
         [](const FalloutRequest& f) { return f.stayForHours == 3 && f.doseLimitR == 5; }},
        // the program's own point on the map: by its place around ground
        // zero when that is known, by its distances otherwise
        {R"({"yield_kt": 20, "lat": 0, "lon": 10, "bearing_deg": 90,)"
         R"( "point": {"downwind_miles": 999, "crosswind_miles": 0, "distance_miles": 1, "lat": 1, "lon": 10}})",
         [](const FalloutRequest& f) {
             // The point lies one degree of latitude due north of ground zero, about 68.7 miles.
             // With the wind bearing 90, downwind is east, so that whole distance is crosswind,
             // and negative because north is to the left of east. The written 999 is therefore
             // shown not to be used.
             return f.point->at && f.point->at->lat == 1 && std::fabs(f.point->plume.downwindMiles) < 1e-9 &&
                    std::fabs(f.point->plume.crosswindMiles + 68.70774) < 1e-5;
         }},
        {R"({"yield_kt": 20, "point": {"downwind_miles": 999, "crosswind_miles": 0, "lat": 1, "lon": 10}})",
         [](const FalloutRequest& f) { return !f.point->at && f.point->plume.downwindMiles == 999; }},
        {"yield_kt,lat,lon,bearing_deg,point_downwind_km,point_crosswind_km,point_distance_km,point_lat,"
         "point_lon\n20,0,10,0,1,2,3,1,10\n",
         [](const FalloutRequest& f) {
             // The same two places with a bearing of 0: downwind is now north, so the 68.7 miles
             // lie along the axis, and the written 1 km gives way to the place on the map.
             return f.point->at && std::fabs(f.point->plume.downwindMiles - 68.70774) < 1e-5;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const Read read = readFallout(c.text, c.defaults != nullptr ? *c.defaults : ScenarioInputs{});
        // The check below dereferences the optional, so an unread record has to stop the test
        // here. The reader's error is printed with it, as it says why nothing was read.
        ASSERT_TRUE(read.fallout) << read.error;
        EXPECT_TRUE(c.holds(*read.fallout));
    }
}

// A refusal names the key as the record wrote it, with the value as given,
// and says what is wanted in the unit of that key.
TEST(ScenarioInput, ARefusalSaysTheRangeInItsKeysUnit) {
    // Shared by the flat shelter_name and the nested shelter.name: the two refusals differ only in
    // the key they name.
    const std::string shelterWanted =
        "a protection factor of 1 or more, or one of underground-3ft, frame-house, basement, "
        "apartment-upper, apartment-lower, blockhouse-9in, blockhouse-12in, blockhouse-24in, "
        "shelter-2ft-earth, shelter-3ft-earth, vehicle wanted";
    const struct {
        std::string text, error;
    } cases[] = {
        {R"({"yield_kt": 20, "point_downwind_km": "far"})",
         "in:1: point_downwind_km 'far': a distance in km wanted, any number"},
        {R"({"yield_kt": 20, "point": {"downwind_miles": "far"}})",
         "in:1: point.downwind_miles 'far': a distance in miles wanted, any number"},
        {R"({"yield_kt": 20, "point_downwind_miles": 1, "point_crosswind_km": "x"})",
         "in:1: point_crosswind_km 'x': a distance in km wanted, any number"},
        {"yield_kt,dose_limit_gy\n20,0\n", "in:2: dose_limit_gy '0': a dose in Gy above 0 wanted"},
        {"yield_kt,dose_limit_rad\n20,-1\n", "in:2: dose_limit_rad '-1': a dose in rad above 0 wanted"},
        {R"({"yield_kt": 20, "rate_below_gy_per_h": 0})",
         "in:1: rate_below_gy_per_h '0': a rate in Gy/h above 0 wanted"},
        {R"({"yield_kt": 20, "rate_below_r_per_hr": "x"})",
         "in:1: rate_below_r_per_hr 'x': a rate in R/HR above 0 wanted"},
        {R"({"yield_kt": 20, "stay_for_h": 3})",
         "in:1: stay_for_h needs dose_limit_rad (or --dose-limit): the dose the stay may receive"},
        {R"({"yield_kt": 20, "stay_end_h": 4})",
         "in:1: stay_start_h and stay_end_h go together (or with --stay)"},
        {R"({"yield_kt": 20, "point_downwind_miles": 1, "point_lat": 1, "point_lon": 1})",
         "in:1: point_downwind_miles and point_lat both place the point: give one"},
        // every other fallout key, under its own name, the value as given
        {"yield_kt,time_h\n20,-1\n", "in:2: time_h '-1': hours after the burst from 0.5 to 5000 wanted"},
        {R"({"yield_kt": 20, "time_h": "1\u001b[2J"})",
         "in:1: time_h '1\\x1b[2J': hours after the burst from 0.5 to 5000 wanted"},
        {"yield_kt,fission_fraction,terrain_factor\n20,0.5,2\n",
         "in:2: terrain_factor '2': a fraction above 0 and at most 1 wanted"},
        {R"({"yield_kt": 20, "fission_fraction": 0})",
         "in:1: fission_fraction '0': a fraction above 0 and at most 1 wanted"},
        {R"({"yield_kt": 20, "stay_for_h": -2, "dose_limit_rad": 1})",
         "in:1: stay_for_h '-2': a stay in hours above 0 wanted"},
        {"yield_kt,stay_start_h,stay_end_h\n20,-1,4\n",
         "in:2: stay_start_h '-1': hours from 0 to 5000 before the stay's end wanted"},
        {"yield_kt,stay_start_h,stay_end_h\n20,1,6000\n",
         "in:2: stay_end_h '6000': hours from 0.5 to 5000 or inf after the stay's start wanted"},
        {"yield_kt,stay_start_h,stay_end_h\n20,5,2\n",
         "in:2: stay_end_h '2': hours from 0.5 to 5000 or inf after the stay's start, 5, wanted"},
        {R"({"yield_kt": 20, "point_lat": 95, "point_lon": 0, "lat": 0, "lon": 0})",
         "in:1: point_lat '95': a latitude from -90 to 90 wanted"},
        {R"({"yield_kt": 20, "lat": 0, "lon": 0, "point": {"lat": 1, "lon": "east"}})",
         "in:1: point.lon 'east': a longitude from -180 to 180 wanted"},
        {R"({"yield_kt": 20, "point_lat": 1, "point_lon": 1})",
         "in:1: point_lat and point_lon need ground zero: lat and lon (or --at)"},
        {R"({"yield_kt": 20, "point_crosswind_km": 1})",
         "in:1: point_crosswind_km needs point_downwind_km (or --point)"},
        {"yield_kt,shelter_name\n20,cave\n", "in:2: shelter_name 'cave': " + shelterWanted},
        {R"({"yield_kt": 20, "shelter": {"name": "cave"}})", "in:1: shelter.name 'cave': " + shelterWanted},
        {R"({"yield_kt": 20, "rate_below_rad": 1})",
         "in:1: unknown key 'rate_below_rad' (kestravo --help lists the keys)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const Read read = readFallout(c.text);
        // Checked beside the message so that a refused record is shown to leave no half-filled
        // request behind.
        EXPECT_FALSE(read.fallout);
        EXPECT_EQ(read.error, c.error);
    }
}

}  // namespace
}  // namespace kestravo
