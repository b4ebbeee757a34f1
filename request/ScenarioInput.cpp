/*
 * Turns CSV, JSON Lines or JSON text into scenario records, one for each call of
 * RecordReader::next() until the input ends. Each record starts as a copy of the defaults, and the
 * values it gives are read over them. Bytes go from a Source through fill() into one buffer, from
 * which nextLine() or nextJsonObject() cuts a view, and csvRecord() or jsonRecord() must be done
 * with that view before the next fill() moves the bytes. Names are sorted into input fields,
 * carried values and figures the program writes itself; the figures are passed over, so its own
 * output can be read back, and other names are refused. The CSV header or the first JSON object
 * also fills inputColumns_, the kind of summary from which shapeOf() tells what the records will
 * ask for.
 */
#include "request/ScenarioInput.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "console/Cp437.h"

namespace kestravo {
namespace {

// The most that fill() asks of the source in one read.
constexpr std::size_t kBlock = 64 * 1024;

// The four characters that JSON allows between its tokens, used for CSV as well. Unlike
// std::isspace, this takes a char of any value, negative ones included, and does not depend on the
// locale.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The result is a view into the same characters and lives no longer than they do. A text of blanks
// alone comes back empty, which callers take as an empty line or as no value.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

constexpr char knownKeys[] = "kestravo --help lists the keys";

// A field given twice in one record or header, under `before` and then `key`.
std::string givenTwice(std::string_view what, std::string_view before, std::string_view key) {
    // One field can have several keys, one for each of its units, so the two names may differ. The
    // same key x repeated gives "column x twice"; keys x and y of one field give "columns x and y
    // give the same value: give one", the plural made by adding the s to `what`.
    if (before == key) return std::string(what) + " " + quotedValue(key) + " twice";
    return std::string(what) + "s " + quotedValue(before) + " and " + quotedValue(key) +
           " give the same value: give one";
}

bool isPointField(const ScenarioField& field) {
    using catalogue::Figure;
    // jsonRecord() asks this to keep one record from placing its point partly by flat keys and
    // partly by a point object.
    return field.figure == Figure::PointDownwind || field.figure == Figure::PointCrosswind ||
           field.figure == Figure::PointLat || field.figure == Figure::PointLon;
}

// The columns and keys whose values are carried to the output whatever the
// command line says.
bool alwaysCarried(std::string_view name) { return name == "id" || name == "name" || name == "label"; }

// The names the program's own outputs give to what no scenario file gives
// (its figures): the members of a JSON record, with the lists and objects
// that hold the contours, prompt doses, shelter and point, and the columns
// of a CSV row, named as the writers name them (a contour's after its rate,
// a prompt dose's after its dose, a pair's _low and _high). Built once.
struct OutputNames {
    // Both lists are sorted and free of duplicates once the constructor returns. isOutputMember()
    // and isOutputColumn() use a binary search, which would miss names in an unsorted list.
    std::vector<std::string> members, columns;

    OutputNames() {
        using catalogue::Place;
        // "shelter" is an input key too; "kestravo" says what wrote the record.
        members = {"fallout_contours", "prompt_dose", "point", "kestravo"};
        // The output read back may be in any of the units, so the names are collected for each. A
        // key that is the same in several units comes up again on each turn; the duplicates are
        // dropped at the end.
        for (const catalogue::Units units : catalogue::kEveryUnits) {
            for (const catalogue::Row& row : catalogue::rows()) {
                // An input's name is found by fieldWithKey(), which the readers ask before they
                // look here.
                if (row.input) continue;
                const std::string key(catalogue::key(row.figure, units));
                // The suffix goes after _low and _high: a paired contour key k at a rate of 100
                // gives k_low_100 and k_high_100, an unpaired one k_100.
                const auto column = [&](const std::string& name, std::string_view suffix) {
                    if (row.pair) {
                        columns.push_back(name + "_low" + std::string(suffix));
                        columns.push_back(name + "_high" + std::string(suffix));
                    } else {
                        columns.push_back(name + std::string(suffix));
                    }
                };
                switch (row.place) {
                case Place::Scenario:
                    // A scenario's figures stand in the JSON record itself, so they need both
                    // names. Those of contours, shelter and point stand inside lists or objects
                    // there, which are skipped or opened as a whole, so they need a column name
                    // alone.
                    members.push_back(key);
                    column(key, "");
                    break;
                case Place::Contour:
                    for (const int rate : kContourRates) column(key, "_" + std::to_string(rate));
                    break;
                case Place::Shelter:
                    column("shelter_" + key, "");
                    break;
                case Place::Point:
                    // The column of a point's figure is named by its input key, while the member
                    // in the JSON point object has the plain key that pointField() looks up.
                    column(std::string(catalogue::inputKey(row.figure, units)), "");
                    break;
                // Prompt doses are named by their dose and not by a row's key, in the loop after
                // the rows.
                case Place::PromptDose:
                case Place::Input:
                    break;
                }
            }
            const std::string prompt =
                "prompt_dose_" + std::string(catalogue::unitSuffix(catalogue::Quantity::Length, units)) + "_";
            for (const double dose : kPromptDoseRad) {
                std::string label = shortestText(float(dose));
                // The decimal point becomes an underscore: a dose written 1.5 ends its column name
                // in 1_5.
                std::replace(label.begin(), label.end(), '.', '_');
                columns.push_back(prompt + label);
            }
        }
        for (auto* names : {&members, &columns}) {
            std::sort(names->begin(), names->end());
            // std::unique drops only equal neighbours, so the sort has to come first.
            names->erase(std::unique(names->begin(), names->end()), names->end());
        }
    }
};

// The field of a member of the program's own point object (downwind_km,
// lat), the units of its value and its name in the refusals
// ("point.downwind_km", valid for the whole run); nullptr for one of its
// figures.
const ScenarioField* pointField(std::string_view member, catalogue::Units& units, std::string_view& name) {
    using catalogue::Figure;
    // `name` is stored whole, prefix included, so that pointField() can hand out a view of it.
    struct Member {
        const ScenarioField* field;
        catalogue::Units units;
        std::string member, name;
    };
    // Built at the first call and not changed afterwards, which is what keeps the views of `name`
    // valid: adding to the vector later could move its strings and leave earlier views dangling.
    static const std::vector<Member> members = [] {
        std::vector<Member> made;
        for (const catalogue::Units in : catalogue::kEveryUnits) {
            for (const Figure figure :
                 {Figure::PointDownwind, Figure::PointCrosswind, Figure::PointLat, Figure::PointLon}) {
                // The member is matched by its plain key but read through the field of its input
                // key. The units start out empty and are filled in by fieldWithKey().
                Member m{nullptr, {}, std::string(catalogue::key(figure, in)), {}};
                m.field = fieldWithKey(catalogue::inputKey(figure, in), &m.units);
                m.name = "point." + m.member;
                made.push_back(std::move(m));
            }
        }
        return made;
    }();
    for (const Member& m : members) {
        // `units` and `name` are written only on a match, so the caller's values stand when
        // nullptr comes back. A member whose key is the same in several units is listed more than
        // once, and the first entry answers.
        if (m.member != member) continue;
        units = m.units;
        name = m.name;
        return m.field;
    }
    return nullptr;
}

const OutputNames& outputNames() {
    // Made at first use, so the catalogue is not walked for an input whose names are all fields or
    // carried.
    static const OutputNames names;
    return names;
}

bool isOutputMember(std::string_view key) {
    const auto& members = outputNames().members;
    return std::binary_search(members.begin(), members.end(), key);
}

// A caveat's column ("caveat_fusion_overestimate") marks where it applies.
bool isOutputColumn(std::string_view name) {
    const auto& columns = outputNames().columns;
    // 7 is the length of "caveat_", so the prefix alone is not accepted. What follows it is not
    // checked against a list.
    return std::binary_search(columns.begin(), columns.end(), name) ||
           (name.starts_with("caveat_") && name.size() > 7);
}

// A small reader of one flat JSON object, member by member.
class JsonLine {
public:
    // The text is only viewed and must outlive the reader. at_ is the next unread byte and never
    // goes beyond the text's size, which the substr() calls below count on, since substr() throws
    // when it starts past the end.
    explicit JsonLine(std::string_view text) : text_(text) {}

    // Thrown by fail() from any depth of the reading. jsonRecord() catches it and makes a Bad
    // reading of it; scanColumns() catches it and keeps what it has found so far.
    struct Problem {
        std::string what;
    };

    void blanks() {
        while (at_ < text_.size() && isBlank(text_[at_])) ++at_;
    }
    // Blanks are skipped even when the character is not there, but only a match is consumed, so a
    // caller can try one character after another.
    bool take(char c) {
        blanks();
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    void expect(char c, std::string_view what) {
        if (!take(c)) fail(what);
    }
    bool done() {
        blanks();
        return at_ == text_.size();
    }
    // The '\0' given at the end of the text matches none of the characters that callers look for,
    // so a text that breaks off ends in their errors. The byte is not consumed, but at_ now stands
    // on it.
    char peek() {
        blanks();
        return at_ < text_.size() ? text_[at_] : '\0';
    }
    [[noreturn]] void fail(std::string_view what) const {
        // The column counts bytes from 1 at the start of the object, across newlines if the object
        // spans several lines.
        throw Problem{"not a JSON object: " + std::string(what) + " at column " + std::to_string(at_ + 1)};
    }

    // A string's value into `out`, the opening quote next.
    void string(std::string& out) {
        // Emptied first, so callers can use one buffer for text after text.
        out.clear();
        expect('"', "a key in quotes expected");
        for (;;) {
            if (at_ >= text_.size()) fail("an unclosed string");
            const char c = text_[at_++];
            if (c == '"') return;
            // The cast matters where char is signed: a UTF-8 byte of 0x80 or more would be
            // negative there and pass for a control character. Such bytes are copied as they
            // stand. A raw newline is refused here; it has to be written \n.
            if (static_cast<unsigned char>(c) < 0x20) fail("a control character in a string");
            if (c != '\\') {
                out += c;
                continue;
            }
            if (at_ >= text_.size()) fail("an unclosed string");
            switch (const char e = text_[at_++]) {
            case '"':
            case '\\':
            case '/':
                out += e;
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                unsigned long cp = hex4();
                if (cp >= 0xD800 && cp < 0xDC00 && text_.substr(at_, 2) == "\\u") {
                    at_ += 2;
                    const unsigned long low = hex4();
                    if (low < 0xDC00 || low >= 0xE000) fail("a lone surrogate");
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                } else if (cp >= 0xD800 && cp < 0xE000) {
                    fail("a lone surrogate");
                }
                cp437::appendUtf8(out, char32_t(cp));
                break;
            }
            default:
                fail("an unknown escape");
            }
        }
    }

    // A number's text, held to JSON's grammar (-?(0|[1-9][0-9]*), then
    // .[0-9]+ and [eE][+-]?[0-9]+ if there), with whatever letters, digits,
    // points and signs stand next to it: "0x10", "020", "2e" and ".5" are
    // no numbers, never a number and a remainder. `valid` says whether it
    // is one; `column` is where it starts.
    std::string_view number(bool& valid, std::size_t& column) {
        blanks();
        const std::size_t from = at_;
        while (at_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[at_])) != 0 ||
                                      text_[at_] == '.' || text_[at_] == '+' || text_[at_] == '-'))
            ++at_;
        // at_ is past the whole token even when it is no number, so the caller can quote all of it
        // in its message.
        const std::string_view token = text_.substr(from, at_ - from);
        column = from + 1;
        valid = isJsonNumber(token);
        return token;
    }

    // One pass, with i as the next character to look at. A part without its digits is refused, and
    // so is anything left over: 020 stops after its zero at i = 1 and fails the last test, while
    // -1.5e3 gets to i = 6, its full length. An empty text is refused as well.
    static bool isJsonNumber(std::string_view t) {
        std::size_t i = 0;
        const auto digits = [&] {
            const std::size_t first = i;
            while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
            return i > first;
        };
        if (i < t.size() && t[i] == '-') ++i;
        if (i < t.size() && t[i] == '0') {
            ++i;
        } else if (i >= t.size() || t[i] < '1' || t[i] > '9' || !digits()) {
            return false;
        }
        // The comma operator steps over the point before digits() looks, so "2." is refused for
        // want of a digit.
        if (i < t.size() && t[i] == '.' && !(++i, digits())) return false;
        if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
            ++i;
            if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
            if (!digits()) return false;
        }
        return i == t.size();
    }

    // Passes over one value of any kind (a figure of the program's own
    // output: numbers, words, texts, lists and objects within each other).
    void skipValue(int depth = 0) {
        // Each level of nesting is one more call of this function, so the limit keeps a long run
        // of open brackets from using up the stack. The outermost value has depth 0, and one at
        // depth 33 is refused.
        if (depth > kDeepest) fail("values nested too deeply");
        const char c = peek();
        if (c == '"') {
            string(skipped_);
        } else if (c == '{' || c == '[') {
            const char close = c == '{' ? '}' : ']';
            // peek() has left at_ on the bracket, so it can be stepped over without another test.
            ++at_;
            if (take(close)) return;
            do {
                if (c == '{') {
                    string(skipped_);
                    expect(':', "':' expected");
                }
                // A value has to follow each comma: in [1,] the last turn finds an empty token at
                // the ']' and fails.
                skipValue(depth + 1);
            } while (take(','));
            expect(close, close == '}' ? "',' or '}' expected" : "',' or ']' expected");
        } else if (!word("true") && !word("false") && !word("null")) {
            // word() consumes the literal when it matches, so nothing is left to do for true,
            // false and null; what gets here has to be a number.
            bool valid = false;
            std::size_t column = 0;
            const std::string_view token = number(valid, column);
            if (!valid || token.empty()) fail("a value expected");
        }
    }

    // A literal word (true, false, null); false when another is there.
    bool word(std::string_view w) {
        blanks();
        // Only the start is compared. From "trueish" this takes "true", and the letters left over
        // are refused where the caller next expects a comma or a closing bracket.
        if (text_.substr(at_, w.size()) != w) return false;
        at_ += w.size();
        return true;
    }

private:
    unsigned long hex4() {
        // Tested once for all four digits, so the loop can read them without looking for the end.
        if (at_ + 4 > text_.size()) fail("a short \\u escape");
        unsigned long cp = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = text_[at_++];
            // Each digit pushes the earlier ones up by four bits: 00e9 goes through 0, 0, 0xe and
            // 0xe9.
            cp <<= 4;
            if (c >= '0' && c <= '9') {
                cp |= unsigned(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                cp |= unsigned(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                cp |= unsigned(c - 'A' + 10);
            } else {
                fail("a bad \\u escape");
            }
        }
        return cp;
    }

    static constexpr int kDeepest = 32;
    std::string_view text_;
    std::size_t at_ = 0;
    // Takes the texts that skipValue() passes over, so that it needs no new string for each. Its
    // content is not used.
    std::string skipped_;
};

}  // namespace

// Each call gives at most `size` bytes and cuts them off the front of the view, so the next one
// goes on from there. When the text is used up the result is 0, which fill() takes as the end.
std::size_t StringSource::read(char* into, std::size_t size) {
    const std::size_t n = std::min(size, text_.size());
    std::memcpy(into, text_.data(), n);
    text_.remove_prefix(n);
    return n;
}

RecordReader::RecordReader(Source& source, std::string_view name, InputFormat format,
                           const ScenarioInputs& defaults, std::span<const std::string> passed)
    : source_(source),
      name_(name == "-" ? "<stdin>" : escapedText(name)),
      format_(format),
      defaults_(defaults),
      passed_(passed.begin(), passed.end()) {
    // The buffer is not resized later on. With as much as kLongestLine bytes still held, there is
    // room for a full block behind them.
    block_.resize(kBlock + kLongestLine);
}

// Besides the three names that are carried in any case, these are the ones handed to the
// constructor.
bool RecordReader::carries(std::string_view name) const {
    return alwaysCarried(name) || std::find(passed_.begin(), passed_.end(), name) != passed_.end();
}

std::string RecordReader::where() const { return name_ + ":" + std::to_string(lineNumber_) + ": "; }

// For trouble that stays within one record: the reader already stands behind it, or knows to skip
// its rest, and a further next() can go on.
RecordReading RecordReader::bad(std::string_view what) const {
    RecordReading reading;
    reading.kind = RecordReading::Kind::Bad;
    reading.error = where() + std::string(what);
    return reading;
}

// For trouble after which no later record can be made out, such as an unusable header or an object
// that is never closed.
RecordReading RecordReader::broken(std::string_view what) const {
    RecordReading reading = bad(what);
    reading.kind = RecordReading::Kind::Broken;
    return reading;
}

// More bytes after those held, the held ones moved to the front; false at
// the end of the input.
bool RecordReader::fill() {
    // Once the source has given nothing it is not asked again. This return comes before the move,
    // so from_ may still be other than 0 after a false.
    if (ended_) return false;
    if (from_ > 0) {
        // A view into block_ taken before this call no longer shows the same bytes after it, and
        // an index has to be worked out anew from from_. memmove is needed because the two ranges
        // can overlap.
        std::memmove(block_.data(), block_.data() + from_, to_ - from_);
        to_ -= from_;
        from_ = 0;
    }
    const std::size_t room = std::min(kBlock, block_.size() - to_);
    // An empty read counts as the end, so a full buffer would look like one. Callers stop before
    // they hold more than kLongestLine bytes, which leaves room for a whole block.
    const std::size_t got = room == 0 ? 0 : source_.read(block_.data() + to_, room);
    if (got == 0) {
        ended_ = true;
        return false;
    }
    to_ += got;
    return true;
}

RecordReader::LineRead RecordReader::nextLine(std::string_view& line) {
    // The rest of a line that an earlier call reported as too long is thrown away block by block,
    // so its length costs no memory. Its number was counted when it was reported.
    while (skipping_) {
        const void* end = std::memchr(block_.data() + from_, '\n', to_ - from_);
        if (end != nullptr) {
            from_ = std::size_t(static_cast<const char*>(end) - block_.data()) + 1;
            skipping_ = false;
            break;
        }
        skipped_ += to_ - from_;
        from_ = to_;
        // Bounds the skipping, so an input with no newline in it cannot keep the reader busy for
        // ever.
        if (skipped_ > kLongestSkip) return LineRead::Endless;
        if (!fill()) return LineRead::End;
    }
    // Bytes before `searched` are known to hold no newline. After a fill() the search goes on
    // behind them and does not start again from the front.
    std::size_t searched = from_;
    for (;;) {
        const char* begin = block_.data() + from_;
        const void* newline = std::memchr(block_.data() + searched, '\n', to_ - searched);
        if (newline != nullptr) {
            const std::size_t length = std::size_t(static_cast<const char*>(newline) - begin);
            line = std::string_view(begin, length);
            from_ += length + 1;
            ++lineNumber_;
            // Lines may end in "\r\n". One '\r' is dropped; the length tested below still counts
            // it.
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            // A block can bring a line of more than kLongestLine bytes together with its newline.
            // The line is consumed by then, so skipping_ stays off.
            return length > kLongestLine ? LineRead::TooLong : LineRead::Line;
        }
        if (to_ - from_ > kLongestLine) {
            // Too long to hold: said at once, its rest passed over by the
            // next read if there is one.
            ++lineNumber_;
            skipping_ = true;
            skipped_ = to_ - from_;
            from_ = to_;
            return LineRead::TooLong;
        }
        // An index into the buffer as fill() leaves it, with the held bytes starting at 0: where
        // 100 bytes are held, the new ones begin at 100.
        searched = to_ - from_;
        if (!fill()) {
            // Input that ends in a newline has no further line, while a last line without one
            // still counts.
            if (to_ == from_) return LineRead::End;
            line = std::string_view(block_.data() + from_, to_ - from_);
            from_ = to_;
            ++lineNumber_;
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            return LineRead::Line;
        }
        // fill() moved the held bytes to the front.
    }
}

// The format of an input whose format was not given: JSON Lines when its
// first character that is not a blank is '{', CSV otherwise.
InputFormat RecordReader::detect() {
    for (;;) {
        for (std::size_t i = from_; i < to_; ++i) {
            if (isBlank(block_[i])) continue;
            // An array settles the format at once. Nothing is consumed here, so nextJsonObject()
            // meets the bracket again.
            if (block_[i] == '[') return InputFormat::Json;
            if (block_[i] != '{') return InputFormat::Csv;
            // An object that goes on past its first line is JSON over lines.
            std::size_t lineEnd = std::string_view(block_.data(), to_).find('\n', i);
            if (lineEnd == std::string_view::npos && to_ - from_ <= kLongestLine) {
                const std::size_t offset = i - from_;
                // The first line is not complete in the buffer yet. After the move `i` no longer
                // fits, so the search starts over with more bytes.
                if (fill()) return detect();
                // At the end of the input fill() still moved the held bytes to the front.
                i = from_ + offset;
                lineEnd = std::string_view::npos;
            }
            // Only blanks after the brace mean an object laid out over several lines, so a line
            // with just { gives Json, and {"yield_kt": 1} gives JsonLines. With no newline found,
            // lineEnd is npos and the count is so large that substr() takes everything to the end.
            const std::string_view rest = std::string_view(block_.data(), to_).substr(i + 1, lineEnd - i - 1);
            return trimmed(rest).empty() ? InputFormat::Json : InputFormat::JsonLines;
        }
        // An input that is empty or all blanks comes out as CSV, as does one that opens with more
        // than kLongestLine blanks.
        if (to_ - from_ > kLongestLine || !fill()) return InputFormat::Csv;
    }
}

RecordReading RecordReader::next() {
    // Done at the first call, so nothing is read before a record is asked for. The byte order mark
    // has to go before detect() runs, which would otherwise take its first byte for the start of a
    // CSV header.
    if (!started_) {
        started_ = true;
        fill();
        // A byte order mark is no part of the first line.
        if (std::string_view(block_.data() + from_, to_ - from_).starts_with("\xEF\xBB\xBF")) from_ += 3;
        if (format_ == InputFormat::Detect) format_ = detect();
    }
    // Records of this format are bounded by their braces and not by lines, so nextLine() plays no
    // part in it.
    if (format_ == InputFormat::Json) return nextJsonObject();
    for (;;) {
        std::string_view line;
        const LineRead read = nextLine(line);
        if (read == LineRead::End) {
            RecordReading end;
            // To fill(), a read that failed and the end of the input are both a read of 0 bytes;
            // the source is asked which it was.
            const std::string failure = source_.failure();
            if (!failure.empty()) {
                end.kind = RecordReading::Kind::Failed;
                end.error = name_ + ": " + failure;
            }
            return end;
        }
        if (read == LineRead::Endless)
            return broken("a line longer than " + std::to_string(kLongestSkip) +
                          " bytes: the rest is not read");
        if (read == LineRead::TooLong) {
            // Without its header no row can be understood, so this stops the input. A later line
            // costs only itself, as its rest is skipped.
            if (format_ == InputFormat::Csv && !headerRead_)
                return broken("a header longer than " + std::to_string(kLongestLine) + " bytes");
            return bad("a line longer than " + std::to_string(kLongestLine) + " bytes");
        }
        const std::string_view content = trimmed(line);
        if (content.empty()) continue;
        if (format_ == InputFormat::Csv) {
            if (content.front() == '#') continue;
            // The line goes on untrimmed, because blanks at its ends can belong to a carried cell.
            return csvRecord(line);
        }
        return jsonRecord(content);
    }
}

// The next object of a JSON text: the array's items, or objects one after
// another. An object is found by its braces (outside its texts), over any
// number of lines, and is a record of at most kLongestLine bytes; a record
// is named by the line it starts on.
RecordReading RecordReader::nextJsonObject() {
    for (;;) {
        // Blanks, the array's brackets and commas, up to the next object.
        while (from_ < to_ && isBlank(block_[from_])) {
            if (block_[from_] == '\n') ++jsonLine_;
            ++from_;
        }
        // Set ahead of every refusal below, so a message names the line where the object starts
        // and not the one where it ends.
        lineNumber_ = jsonLine_;
        if (from_ == to_) {
            if (fill()) continue;
            RecordReading end;
            if (const std::string failure = source_.failure(); !failure.empty()) {
                end.kind = RecordReading::Kind::Failed;
                end.error = name_ + ": " + failure;
            } else if (jsonPlace_ == JsonPlace::ArrayStart || jsonPlace_ == JsonPlace::InArray ||
                       jsonPlace_ == JsonPlace::AfterItem) {
                // Only an open array lacks something here. Before any object, between bare ones
                // and after the ']' the input may simply stop.
                return broken("not a JSON array: its ']' is missing");
            }
            return end;
        }
        const char c = block_[from_];
        switch (jsonPlace_) {
        case JsonPlace::Start:
            // A '[' is consumed; any other character stays, and the next turn handles it as Bare,
            // where it has to be a '{'.
            jsonPlace_ = c == '[' ? JsonPlace::ArrayStart : JsonPlace::Bare;
            if (c == '[') ++from_;
            continue;
        case JsonPlace::ArrayStart:
        case JsonPlace::AfterItem:
            // The ']' is accepted straight after the '[' or after an item, but not after a comma:
            // [] is an array without records, while in [{...},] the ']' arrives in state InArray
            // and is refused.
            if (c == ']') {
                ++from_;
                jsonPlace_ = JsonPlace::Done;
                continue;
            }
            if (jsonPlace_ == JsonPlace::AfterItem) {
                if (c != ',') return broken("not a JSON array: ',' or ']' expected");
                ++from_;
                jsonPlace_ = JsonPlace::InArray;
                continue;
            }
            break;
        case JsonPlace::Done:
            return broken("more after the JSON array");
        case JsonPlace::InArray:
        case JsonPlace::Bare:
            break;
        }
        if (c != '{') return broken("not a JSON object: '{' expected");
        // The object's extent: its closing brace outside its texts.
        std::size_t at = from_, depth = 0;
        // Brackets inside a text must not count, so the scan follows quotes and escapes: in {"a":
        // "}\""} the first brace and the escaped quote both belong to the text, and only the last
        // brace closes the object.
        bool inText = false, escaped = false;
        for (;;) {
            if (at == to_) {
                if (to_ - from_ > kLongestLine)
                    return broken("a record longer than " + std::to_string(kLongestLine) + " bytes");
                // Kept as a distance from from_, because fill() moves the bytes. The scan then
                // goes on where it stopped, with inText, escaped and depth still right.
                const std::size_t scanned = at - from_;
                if (!fill()) return broken("not a JSON object: it is not closed");
                at = from_ + scanned;
                continue;
            }
            const char b = block_[at++];
            if (inText) {
                if (escaped)
                    escaped = false;
                else if (b == '\\')
                    escaped = true;
                else if (b == '"')
                    inText = false;
            } else if (b == '"') {
                inText = true;
            } else if (b == '{' || b == '[') {
                // Both kinds of bracket share one count and are not matched with each other; {]
                // passes as an object here and is refused by JsonLine. The first byte is a '{', so
                // the count is at least 1 before it can go down.
                ++depth;
            } else if ((b == '}' || b == ']') && --depth == 0) {
                break;
            }
        }
        // The last fill() may have brought the closing brace along with more bytes than a record
        // may have, so the limit is tested once more.
        if (at - from_ > kLongestLine)
            return broken("a record longer than " + std::to_string(kLongestLine) + " bytes");
        const std::string_view object(block_.data() + from_, at - from_);
        // Moving from_ leaves the view intact: only fill() shifts or overwrites the buffer, and
        // jsonRecord() does not call it.
        from_ = at;
        // The loop over blanks counts the newlines between objects, and these are the ones within;
        // without them later records would be named by too low a line.
        jsonLine_ += std::uint64_t(std::count(object.begin(), object.end(), '\n'));
        // In an array a comma or ']' has to come next. Bare objects keep their state and follow
        // one another without commas.
        if (jsonPlace_ == JsonPlace::InArray || jsonPlace_ == JsonPlace::ArrayStart)
            jsonPlace_ = JsonPlace::AfterItem;
        return jsonRecord(object);
    }
}

// The cells of a CSV line into cells_[0, cellCount_); false with the problem
// when a quote is left open or followed by more than blanks.
bool RecordReader::splitCsv(std::string_view line, std::string& problem) {
    cellCount_ = 0;
    std::size_t at = 0;
    for (;;) {
        // cells_ only grows, so its strings are used again for the next line. Entries from
        // cellCount_ on are left from earlier lines and must not be read.
        if (cellCount_ == cells_.size()) cells_.emplace_back();
        std::string& cell = cells_[cellCount_++];
        cell.clear();
        // Blanks before an opening quote are dropped. Without a quote `at` has not moved, so the
        // cell keeps them: " a,b" gives " a" and "b".
        std::size_t lead = at;
        while (lead < line.size() && (line[lead] == ' ' || line[lead] == '\t')) ++lead;
        if (lead < line.size() && line[lead] == '"') {
            at = lead + 1;
            for (;;) {
                // Only one line is looked at, so a quoted cell cannot run on into the next.
                if (at >= line.size()) {
                    problem = "a quote left open in column " + std::to_string(cellCount_);
                    return false;
                }
                if (line[at] == '"') {
                    // Two quotes within a quoted cell stand for one: "a ""b""" reads as a "b".
                    if (at + 1 < line.size() && line[at + 1] == '"') {
                        cell += '"';
                        at += 2;
                        continue;
                    }
                    ++at;
                    break;
                }
                cell += line[at++];
            }
            while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
            if (at < line.size() && line[at] != ',') {
                problem = "more after a closing quote in column " + std::to_string(cellCount_);
                return false;
            }
        } else {
            const std::size_t comma = line.find(',', at);
            // A quote further into an unquoted cell is an ordinary character and is kept.
            cell.assign(
                line.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at));
            at = comma == std::string_view::npos ? line.size() : comma;
        }
        // Tested before the comma is stepped over, so a comma at the end opens one more, empty
        // cell: "a," has two.
        if (at >= line.size()) return true;
        ++at;  // the comma
    }
}

RecordReading RecordReader::csvRecord(std::string_view line) {
    std::string problem;
    // A faulty row is refused alone, while a faulty header leaves every row without its columns.
    if (!splitCsv(line, problem)) return headerRead_ ? bad(problem) : broken(problem);
    if (!headerRead_) {
        // The name each field was given under, by the field's index. Columns for one field in
        // different units meet in the same entry and are refused.
        std::array<std::string, kFieldCount> seen;
        for (std::size_t i = 0; i < cellCount_; ++i) {
            const std::string name(trimmed(cells_[i]));
            Column column;
            // The program's own name of a shelter is one its option reads.
            column.field = fieldWithKey(
                name == "shelter_name" ? std::string_view("shelter") : std::string_view(name), &column.units);
            if (column.field != nullptr) {
                std::string& before = seen[fieldIndex(*column.field)];
                if (!before.empty()) return broken(givenTwice("column", before, name));
                before = name;
                column.name = name;
            } else if (carries(name)) {
                for (const Column& before : columns_) {
                    if (before.carried == name) return broken("column " + quotedValue(name) + " twice");
                }
                column.carried = name;
            } else if (!isOutputColumn(name)) {
                return broken("unknown column " + quotedValue(name) + " (" + knownKeys + ")");
            }
            // The point's distance from ground zero is only ever written:
            // this is the program's own output.
            for (const catalogue::Units units : catalogue::kEveryUnits)
                pointWritten_ =
                    pointWritten_ || name == catalogue::inputKey(catalogue::Figure::PointDistance, units);
            // A figure's column is added too, with neither field nor carried name, so that
            // cells_[i] still belongs to columns_[i] in each row.
            columns_.push_back(std::move(column));
        }
        // A yield among the defaults does not make up for the column; the test is on the header
        // alone.
        if (seen[fieldIndex(*fieldWithKey("yield_kt"))].empty()) return broken("no yield_kt column");
        for (const Column& column : columns_) {
            if (column.field != nullptr) inputColumns_.fields.set(fieldIndex(*column.field));
            if (!column.carried.empty()) inputColumns_.carried.push_back(column.carried);
        }
        inputColumns_.pointWritten = pointWritten_;
        headerRead_ = true;
        // The header is no record, so the answer is that of the line after it. headerRead_ is set
        // by now, so this goes only one call deep.
        return next();
    }
    if (cellCount_ != columns_.size())
        return bad(std::to_string(cellCount_) + (cellCount_ == 1 ? " cell" : " cells") +
                   " where the header has " + std::to_string(columns_.size()));
    RecordReading reading;
    reading.kind = RecordReading::Kind::Record;
    // A new copy for each row, so that nothing one row gives is left over in the next.
    reading.inputs = defaults_;
    reading.inputs.pointWritten = pointWritten_;
    RecordKeys keys{};
    for (std::size_t i = 0; i < cellCount_; ++i) {
        const Column& column = columns_[i];
        if (!column.carried.empty()) {
            // A carried cell keeps its blanks and goes in even when it is empty. The `true` marks
            // a text, as it does for quoted values in jsonRecord().
            reading.inputs.carried.push_back({column.carried, cells_[i], true});
            continue;
        }
        if (column.field == nullptr) continue;
        if (trimmed(cells_[i]).empty()) {
            // The field gets no entry in `keys`, so a blank cell does not count as given there.
            readNone(*column.field, reading.inputs);
            continue;
        }
        keys[fieldIndex(*column.field)] = column.name;
        try {
            column.field->readIn(cells_[i], column.units, reading.inputs);
        } catch (const ValueRefusal& refusal) {
            return bad(refusalLine(column.name, cells_[i], refusal, rangeIn(*column.field, column.units)));
        }
    }
    if (!reading.inputs.yieldGiven) return bad("no yield_kt");
    // Called after the loop, when the whole row is in, so the order of the columns does not
    // matter. `keys` tells which fields the row gave and under which names.
    if (const std::string error = readRecordFallout(reading.inputs, keys); !error.empty()) return bad(error);
    return reading;
}

bool InputColumns::has(catalogue::Figure figure) const {
    // Columns in any of a field's units share one index, so asking with one key is enough. The
    // result of fieldWithKey() is dereferenced, so the figure must be one that has an input key.
    return fields.test(fieldIndex(*fieldWithKey(catalogue::inputKey(figure))));
}

ScenarioInputs shapeOf(const ScenarioInputs& defaults, const InputColumns& columns) {
    using catalogue::Figure;
    // Starts from the defaults and sets a request wherever the columns allow a record to make it.
    // No record's values are at hand here, so the amounts say nothing; what counts is which fields
    // are set.
    ScenarioInputs shape = defaults;
    FalloutRequest& f = shape.fallout;
    if (columns.has(Figure::Time)) f.timeHours = 1;
    // A half alone keeps the command line's stay or point, or is refused.
    if (columns.has(Figure::StayStart) && columns.has(Figure::StayEnd)) f.stay = FalloutRequest::Stay{0, 1};
    if (columns.has(Figure::DoseLimit)) f.doseLimitR = 1;
    if (columns.has(Figure::StayFor)) f.stayForHours = 1;
    if (columns.has(Figure::RateBelow)) f.rateBelowRPerHr = 1;
    if (columns.has(Figure::Shelter)) {
        f.shelter = fallout::kShelters.front();
        f.shelterName = std::string(fallout::kShelters.front().name);
    }
    if (columns.has(Figure::Latitude) && columns.has(Figure::Longitude))
        shape.latitudeGiven = shape.longitudeGiven = true;
    // Ground zero may come from the defaults or from the two columns just looked at, so this has
    // to follow them. It needs both coordinates.
    const bool placed = shape.latitudeGiven && shape.longitudeGiven;
    // A downwind column is enough for a point, and a crosswind column alone is not. A place on the
    // map needs both of its columns.
    bool down = columns.has(Figure::PointDownwind);
    bool at = columns.has(Figure::PointLat) && columns.has(Figure::PointLon);
    // The program's own point is read by its place when ground zero is known.
    if (columns.pointWritten && down && at) (placed ? down : at) = false;
    // Where both ways are still open, the distances are taken. A point given by them has no place
    // on the map, unlike the one below.
    if (down) f.point = FalloutRequest::Point{{1, 0}, std::nullopt};
    if (at && !down) f.point = FalloutRequest::Point{{1, 0}, plume::LonLat{0, 0}};
    return shape;
}

// The keys of a JSON input's first record, as its columns: its inputs, the
// point's and the shelter's in their objects, and its carried keys, whatever
// their values (a null is no value); as far as the record can be read.
void RecordReader::scanColumns(std::string_view object) {
    InputColumns& columns = inputColumns_;
    JsonLine json(object);
    std::string key;
    const auto give = [&](const ScenarioField* field) {
        if (field != nullptr) columns.fields.set(fieldIndex(*field));
    };
    try {
        json.expect('{', "'{' expected");
        if (json.take('}')) return;
        do {
            json.string(key);
            json.expect(':', "':' expected");
            if ((key == "shelter" || key == "point") && json.peek() == '{') {
                json.expect('{', "'{' expected");
                if (key == "point") columns.pointWritten = true;
                // In a do-while, continue goes to the condition, so take(',') still runs and leads
                // on to the next key.
                if (json.take('}')) continue;
                do {
                    json.string(member_);
                    json.expect(':', "':' expected");
                    catalogue::Units units;
                    std::string_view name;
                    // A null member gives no value, and 'n' can only begin a null. pointField()
                    // has nullptr for the point's figures, which give() ignores.
                    if (json.peek() != 'n')
                        give(key == "shelter" ? (member_ == "name" ? fieldWithKey(key) : nullptr)
                                              : pointField(member_, units, name));
                    json.skipValue();
                } while (json.take(','));
                json.expect('}', "',' or '}' expected");
                continue;
            }
            // A null is as if the key were not there, but for the stay's open end.
            const ScenarioField* field = fieldWithKey(key);
            // A null for the end of the stay still counts its column as given; for other fields a
            // null leaves it out.
            const bool none =
                json.peek() == 'n' && field != nullptr && field->figure != catalogue::Figure::StayEnd;
            if (!none) give(field);
            // A repeated key is not refused here, which is up to jsonRecord(), but it must not add
            // its column twice.
            if (field == nullptr && carries(key) &&
                std::find(columns.carried.begin(), columns.carried.end(), key) == columns.carried.end())
                columns.carried.push_back(key);
            json.skipValue();
        } while (json.take(','));
    } catch (const JsonLine::Problem&) {
    }
}

RecordReading RecordReader::jsonRecord(std::string_view line) {
    // The flag is set before the scan, so the first object alone decides the columns, even when it
    // can be read only in part.
    if (!columnsRead_) {
        columnsRead_ = true;
        scanColumns(line);
    }
    RecordReading reading;
    reading.kind = RecordReading::Kind::Record;
    reading.inputs = defaults_;
    // The key each field was given under (views valid for the whole run),
    // and the first of the point's keys given flat and in its object.
    RecordKeys keys{};
    std::string_view flatPoint, objectPoint;
    // One of the record's inputs given under `name`; the refusal when it was
    // given before, or the point was given by the other way.
    const auto give = [&](const ScenarioField& field, std::string_view name, bool inObject) -> std::string {
        std::string_view& before = keys[fieldIndex(field)];
        if (isPointField(field)) {
            std::string_view& way = inObject ? objectPoint : flatPoint;
            // The first key of each way is remembered, so the message can name one from both.
            if (way.empty()) way = name;
            // With `before` set, the same field was given both ways, and the message about a field
            // given twice, which names both keys, fits better.
            if (!flatPoint.empty() && !objectPoint.empty() && before.empty())
                return std::string(flatPoint) + " and " + std::string(objectPoint) +
                       " both place the point: give one";
        }
        if (!before.empty()) return givenTwice("key", before, name);
        before = name;
        return {};
    };
    JsonLine json(line);
    std::string key;
    try {
        json.expect('{', "'{' expected");
        if (!json.take('}')) {
            do {
                json.string(key);
                catalogue::Units units;  // the key's
                const ScenarioField* field = fieldWithKey(key, &units);
                std::vector<CarriedValue>& carried = reading.inputs.carried;
                if (field != nullptr) {
                    // `keys` gets the field's own key and not a view of `key`, whose characters
                    // change with the next member.
                    if (const std::string twice = give(*field, field->key(units), false); !twice.empty())
                        return bad(twice);
                } else if (carries(key)) {
                    // Besides refusing repeats, this makes the name of the last carried value a
                    // sound test further down for whether this key has been stored.
                    for (const CarriedValue& before : carried) {
                        if (before.name == key) return bad("key " + quotedValue(key) + " twice");
                    }
                } else if (!isOutputMember(key)) {
                    return bad("unknown key " + quotedValue(key) + " (" + knownKeys + ")");
                }
                json.expect(':', "':' expected");
                std::string_view value;
                const char c = json.peek();
                // The program's own shelter and point, as objects: the
                // shelter's name, and the point's distances downwind and
                // across and its place on the map, are their inputs; the
                // rest are figures.
                if ((key == "shelter" || key == "point") && c == '{') {
                    json.expect('{', "'{' expected");
                    if (key == "point") reading.inputs.pointWritten = true;
                    if (json.take('}')) continue;
                    do {
                        json.string(member_);
                        json.expect(':', "':' expected");
                        std::string_view name = "shelter.name";
                        const ScenarioField* input = key == "shelter" ? (member_ == "name" ? field : nullptr)
                                                                      : pointField(member_, units, name);
                        const char v = json.peek();
                        // A point's member counts as an input when it is a text or a number, a
                        // shelter's name only when it is a text. A null, a list or a figure is
                        // passed over.
                        const bool readable =
                            input != nullptr &&
                            (v == '"' || (key == "point" && (v == '-' || (v >= '0' && v <= '9'))));
                        if (!readable) {
                            json.skipValue();
                            continue;
                        }
                        bool valid = true;
                        std::size_t column = 0;
                        if (v == '"') {
                            json.string(text_);
                        } else {
                            text_ = std::string(json.number(valid, column));
                        }
                        if (!valid) json.fail(std::string(key) + ": a value expected");
                        if (key == "shelter") {
                            // This does not go through give(): the key "shelter" was entered for
                            // the same field when it was read, so give() would refuse it as a
                            // repeat. The entry is replaced by the fuller name for later messages.
                            keys[fieldIndex(*input)] = name;
                        } else if (const std::string twice = give(*input, name, true); !twice.empty()) {
                            return bad(twice);
                        }
                        try {
                            input->readIn(text_, units, reading.inputs);
                        } catch (const ValueRefusal& refusal) {
                            return bad(refusalLine(name, text_, refusal, rangeIn(*input, units)));
                        }
                    } while (json.take(','));
                    json.expect('}', "',' or '}' expected");
                    continue;
                }
                // The program's own figures are passed over.
                if (field == nullptr && !carries(key)) {
                    // The name was recognised as the program's own above, so its value is not
                    // interpreted, but it still has to be well formed.
                    json.skipValue();
                    continue;
                }
                if (field == nullptr) {
                    // Carried as it came: a text's characters, or a number or
                    // a word as written.
                    if (c == '"') {
                        json.string(text_);
                        carried.push_back({key, text_, true});
                        continue;
                    }
                    if (c == '{' || c == '[') return bad(std::string(key) + ": a number or a text wanted");
                    for (const std::string_view word : {"true", "false", "null"}) {
                        // The word is stored with `false`, so it can be written again without
                        // quotes. For a carried key a null is kept as a word, while for a field it
                        // means no value.
                        if (json.word(word)) {
                            carried.push_back({key, std::string(word), false});
                            break;
                        }
                    }
                    // The break above leaves only the inner loop. A last entry with this name
                    // shows that a word was stored; otherwise a number has to follow.
                    if (!carried.empty() && carried.back().name == key) continue;
                }
                if (c == '"') {
                    json.string(text_);
                    value = text_;
                } else if (json.word("null")) {
                    if (field != nullptr) readNone(*field, reading.inputs);
                    continue;
                } else if (c == '{' || c == '[' || json.word("true") || json.word("false")) {
                    return bad(std::string(key) + ": a number or a text wanted");
                } else if (c == '-' || c == '+' || c == '.' ||
                           std::isalnum(static_cast<unsigned char>(c)) != 0) {
                    // '+', '.' and letters start no JSON number, but they are let in so that
                    // number() takes the whole token and the message can quote it: .5 is refused
                    // by name, not as a missing value.
                    bool valid = false;
                    std::size_t column = 0;
                    value = json.number(valid, column);
                    if (!valid)
                        return bad("not a JSON object: " + std::string(key) + ": " + quotedValue(value) +
                                   " is not a JSON number, at column " + std::to_string(column));
                } else {
                    json.fail(std::string(key) + ": a value expected");
                }
                if (field == nullptr) {
                    carried.push_back({key, std::string(value), false});
                    continue;
                }
                if (trimmed(value).empty()) {
                    // An empty or blank text counts as no value, like a null and like a blank CSV
                    // cell.
                    readNone(*field, reading.inputs);
                    continue;
                }
                try {
                    field->readIn(value, units, reading.inputs);
                } catch (const ValueRefusal& refusal) {
                    return bad(refusalLine(key, value, refusal, rangeIn(*field, units)));
                }
            } while (json.take(','));
            json.expect('}', "',' or '}' expected");
        }
        // The object must be all there is: on a JSON Lines line, {...} {...} is refused and not
        // read as two records.
        if (!json.done()) json.fail("more after the object");
    } catch (const JsonLine::Problem& problem) {
        return bad(problem.what);
    }
    // The flag starts as it is in the defaults, so it may be set without a yield in this record.
    if (!reading.inputs.yieldGiven) return bad("no yield_kt");
    // Waits for the closing brace, so the keys of a record may come in any order.
    if (const std::string error = readRecordFallout(reading.inputs, keys); !error.empty()) return bad(error);
    return reading;
}

}  // namespace kestravo
