#include "request/ScenarioInput.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "console/Cp437.h"

namespace kestravo {
namespace {

constexpr std::size_t kBlock = 64 * 1024;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

constexpr char knownKeys[] = "kestravo --help lists the keys";

std::size_t fieldIndex(const ScenarioField* field) { return std::size_t(field - scenarioFields().data()); }

// A small reader of one flat JSON object, member by member.
class JsonLine {
public:
    explicit JsonLine(std::string_view text) : text_(text) {}

    struct Problem {
        std::string what;
    };

    void blanks() {
        while (at_ < text_.size() && isBlank(text_[at_])) ++at_;
    }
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
    char peek() {
        blanks();
        return at_ < text_.size() ? text_[at_] : '\0';
    }
    [[noreturn]] void fail(std::string_view what) const {
        throw Problem{"not a JSON object: " + std::string(what) + " at column " + std::to_string(at_ + 1)};
    }

    // A string's value into `out`, the opening quote next.
    void string(std::string& out) {
        out.clear();
        expect('"', "a key in quotes expected");
        for (;;) {
            if (at_ >= text_.size()) fail("an unclosed string");
            const char c = text_[at_++];
            if (c == '"') return;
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
        const std::string_view token = text_.substr(from, at_ - from);
        column = from + 1;
        valid = isJsonNumber(token);
        return token;
    }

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
        if (i < t.size() && t[i] == '.' && !(++i, digits())) return false;
        if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
            ++i;
            if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
            if (!digits()) return false;
        }
        return i == t.size();
    }

    // A literal word (true, false, null); false when another is there.
    bool word(std::string_view w) {
        blanks();
        if (text_.substr(at_, w.size()) != w) return false;
        at_ += w.size();
        return true;
    }

private:
    unsigned long hex4() {
        if (at_ + 4 > text_.size()) fail("a short \\u escape");
        unsigned long cp = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = text_[at_++];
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

    std::string_view text_;
    std::size_t at_ = 0;
};

}  // namespace

std::size_t StringSource::read(char* into, std::size_t size) {
    const std::size_t n = std::min(size, text_.size());
    std::memcpy(into, text_.data(), n);
    text_.remove_prefix(n);
    return n;
}

RecordReader::RecordReader(Source& source, std::string_view name, InputFormat format,
                           const ScenarioInputs& defaults)
    : source_(source),
      name_(name == "-" ? "<stdin>" : escapedText(name)),
      format_(format),
      defaults_(defaults) {
    block_.resize(kBlock + kLongestLine);
}

std::string RecordReader::where() const { return name_ + ":" + std::to_string(lineNumber_) + ": "; }

RecordReading RecordReader::bad(std::string_view what) const {
    RecordReading reading;
    reading.kind = RecordReading::Kind::Bad;
    reading.error = where() + std::string(what);
    return reading;
}

RecordReading RecordReader::broken(std::string_view what) const {
    RecordReading reading = bad(what);
    reading.kind = RecordReading::Kind::Broken;
    return reading;
}

// More bytes after those held, the held ones moved to the front; false at
// the end of the input.
bool RecordReader::fill() {
    if (ended_) return false;
    if (from_ > 0) {
        std::memmove(block_.data(), block_.data() + from_, to_ - from_);
        to_ -= from_;
        from_ = 0;
    }
    const std::size_t room = std::min(kBlock, block_.size() - to_);
    const std::size_t got = room == 0 ? 0 : source_.read(block_.data() + to_, room);
    if (got == 0) {
        ended_ = true;
        return false;
    }
    to_ += got;
    return true;
}

RecordReader::LineRead RecordReader::nextLine(std::string_view& line) {
    while (skipping_) {
        const void* end = std::memchr(block_.data() + from_, '\n', to_ - from_);
        if (end != nullptr) {
            from_ = std::size_t(static_cast<const char*>(end) - block_.data()) + 1;
            skipping_ = false;
            break;
        }
        skipped_ += to_ - from_;
        from_ = to_;
        if (skipped_ > kLongestSkip) return LineRead::Endless;
        if (!fill()) return LineRead::End;
    }
    std::size_t searched = from_;
    for (;;) {
        const char* begin = block_.data() + from_;
        const void* newline = std::memchr(block_.data() + searched, '\n', to_ - searched);
        if (newline != nullptr) {
            const std::size_t length = std::size_t(static_cast<const char*>(newline) - begin);
            line = std::string_view(begin, length);
            from_ += length + 1;
            ++lineNumber_;
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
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
        searched = to_ - from_;
        if (!fill()) {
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
            if (!isBlank(block_[i])) return block_[i] == '{' ? InputFormat::JsonLines : InputFormat::Csv;
        }
        if (to_ - from_ > kLongestLine || !fill()) return InputFormat::Csv;
    }
}

RecordReading RecordReader::next() {
    if (!started_) {
        started_ = true;
        fill();
        // A byte order mark is no part of the first line.
        if (std::string_view(block_.data() + from_, to_ - from_).starts_with("\xEF\xBB\xBF")) from_ += 3;
        if (format_ == InputFormat::Detect) format_ = detect();
    }
    for (;;) {
        std::string_view line;
        const LineRead read = nextLine(line);
        if (read == LineRead::End) {
            RecordReading end;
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
            if (format_ == InputFormat::Csv && !headerRead_)
                return broken("a header longer than " + std::to_string(kLongestLine) + " bytes");
            return bad("a line longer than " + std::to_string(kLongestLine) + " bytes");
        }
        const std::string_view content = trimmed(line);
        if (content.empty()) continue;
        if (format_ == InputFormat::Csv) {
            if (content.front() == '#') continue;
            return csvRecord(line);
        }
        return jsonRecord(content);
    }
}

// The cells of a CSV line into cells_[0, cellCount_); false with the problem
// when a quote is left open or followed by more than blanks.
bool RecordReader::splitCsv(std::string_view line, std::string& problem) {
    cellCount_ = 0;
    std::size_t at = 0;
    for (;;) {
        if (cellCount_ == cells_.size()) cells_.emplace_back();
        std::string& cell = cells_[cellCount_++];
        cell.clear();
        std::size_t lead = at;
        while (lead < line.size() && (line[lead] == ' ' || line[lead] == '\t')) ++lead;
        if (lead < line.size() && line[lead] == '"') {
            at = lead + 1;
            for (;;) {
                if (at >= line.size()) {
                    problem = "a quote left open in column " + std::to_string(cellCount_);
                    return false;
                }
                if (line[at] == '"') {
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
            cell.assign(
                line.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at));
            at = comma == std::string_view::npos ? line.size() : comma;
        }
        if (at >= line.size()) return true;
        ++at;  // the comma
    }
}

RecordReading RecordReader::csvRecord(std::string_view line) {
    std::string problem;
    if (!splitCsv(line, problem)) return headerRead_ ? bad(problem) : broken(problem);
    if (!headerRead_) {
        std::bitset<64> seen;
        for (std::size_t i = 0; i < cellCount_; ++i) {
            const std::string name(trimmed(cells_[i]));
            const ScenarioField* field = fieldWithKey(name);
            if (field == nullptr)
                return broken("unknown column " + quotedValue(name) + " (" + knownKeys + ")");
            if (seen.test(fieldIndex(field))) return broken("column " + quotedValue(name) + " twice");
            seen.set(fieldIndex(field));
            columns_.push_back(field);
        }
        if (!seen.test(fieldIndex(fieldWithKey("yield_kt")))) return broken("no yield_kt column");
        headerRead_ = true;
        return next();
    }
    if (cellCount_ != columns_.size())
        return bad(std::to_string(cellCount_) + (cellCount_ == 1 ? " cell" : " cells") +
                   " where the header has " + std::to_string(columns_.size()));
    RecordReading reading;
    reading.kind = RecordReading::Kind::Record;
    reading.inputs = defaults_;
    for (std::size_t i = 0; i < cellCount_; ++i) {
        if (trimmed(cells_[i]).empty()) continue;
        try {
            columns_[i]->read(cells_[i], reading.inputs);
        } catch (const ValueRefusal& refusal) {
            return bad(refusalLine(columns_[i]->key(), cells_[i], refusal, columns_[i]->range));
        }
    }
    if (!reading.inputs.yieldGiven) return bad("no yield_kt");
    if (const std::string error = readRecordFallout(reading.inputs); !error.empty()) return bad(error);
    return reading;
}

RecordReading RecordReader::jsonRecord(std::string_view line) {
    RecordReading reading;
    reading.kind = RecordReading::Kind::Record;
    reading.inputs = defaults_;
    std::bitset<64> seen;
    JsonLine json(line);
    std::string key;
    try {
        json.expect('{', "'{' expected");
        if (!json.take('}')) {
            do {
                json.string(key);
                const ScenarioField* field = fieldWithKey(key);
                if (field == nullptr) return bad("unknown key " + quotedValue(key) + " (" + knownKeys + ")");
                if (seen.test(fieldIndex(field))) return bad("key " + quotedValue(key) + " twice");
                seen.set(fieldIndex(field));
                json.expect(':', "':' expected");
                std::string_view value;
                const char c = json.peek();
                if (c == '"') {
                    json.string(text_);
                    value = text_;
                } else if (json.word("null")) {
                    continue;
                } else if (c == '{' || c == '[' || json.word("true") || json.word("false")) {
                    return bad(std::string(key) + ": a number or a text wanted");
                } else if (c == '-' || c == '+' || c == '.' ||
                           std::isalnum(static_cast<unsigned char>(c)) != 0) {
                    bool valid = false;
                    std::size_t column = 0;
                    value = json.number(valid, column);
                    if (!valid)
                        return bad("not a JSON object: " + std::string(key) + ": " + quotedValue(value) +
                                   " is not a JSON number, at column " + std::to_string(column));
                } else {
                    json.fail(std::string(key) + ": a value expected");
                }
                if (trimmed(value).empty()) continue;
                try {
                    field->read(value, reading.inputs);
                } catch (const ValueRefusal& refusal) {
                    return bad(refusalLine(field->key(), value, refusal, field->range));
                }
            } while (json.take(','));
            json.expect('}', "',' or '}' expected");
        }
        if (!json.done()) json.fail("more after the object");
    } catch (const JsonLine::Problem& problem) {
        return bad(problem.what);
    }
    if (!reading.inputs.yieldGiven) return bad("no yield_kt");
    if (const std::string error = readRecordFallout(reading.inputs); !error.empty()) return bad(error);
    return reading;
}

}  // namespace kestravo
