#include "terminal/KeyDecoder.h"

#include <algorithm>
#include <utility>

#include "console/Cp437.h"
#include "terminal/CursorShapeQuery.h"

namespace kestravo {
namespace {

using std::chrono::milliseconds;

constexpr char kEsc = '\x1B';
// The 8-bit forms of CSI, DCS and ST.
constexpr std::uint8_t kCsi8 = 0x9B;
constexpr std::uint8_t kDcs8 = 0x90;
constexpr std::uint8_t kSt8 = 0x9C;

// The longest run of held-back bytes that can still become one key. A longer
// unfinished sequence is noise and is decided at once.
constexpr std::size_t kLongestSequence = 32;

// The grey keys (kUp … kDel) and the function keys (functionKey) by their codes.
using namespace pckey;

// Modifier bits, as carried by the terminals' modifier parameter minus one.
enum Mods : unsigned { kNone = 0, kShift = 1, kAlt = 2, kCtrl = 4, kMeta = 8 };

// Alt wins over Ctrl, and Ctrl over Shift, as on the PC keyboard.
Key withMods(const PcKey& key, unsigned mods) {
    if (mods & (kAlt | kMeta)) return Key::ext(key.alt);
    if (mods & kCtrl) return Key::ext(key.ctrl);
    if (mods & kShift) return Key::ext(key.shift);
    return Key::ext(key.plain);
}

// CSI n ~ and rxvt's CSI n ^ / $ / @: the key by its number. Numbers 25 to 34
// are F3 to F10 with Shift on rxvt and the Linux console.
struct NumberedKey {
    int number;
    PcKey key;
    unsigned mods;
};
// clang-format off
constexpr NumberedKey kNumberedKeys[] = {
    {1, kHome, kNone},          {2, kIns, kNone},           {3, kDel, kNone},
    {4, kEnd, kNone},           {5, kPgUp, kNone},          {6, kPgDn, kNone},
    {7, kHome, kNone},          {8, kEnd, kNone},           {11, functionKey(1), kNone},
    {12, functionKey(2), kNone}, {13, functionKey(3), kNone}, {14, functionKey(4), kNone},
    {15, functionKey(5), kNone}, {17, functionKey(6), kNone}, {18, functionKey(7), kNone},
    {19, functionKey(8), kNone}, {20, functionKey(9), kNone}, {21, functionKey(10), kNone},
    {23, functionKey(11), kNone}, {24, functionKey(12), kNone}, {25, functionKey(3), kShift},
    {26, functionKey(4), kShift}, {28, functionKey(5), kShift}, {29, functionKey(6), kShift},
    {31, functionKey(7), kShift}, {32, functionKey(8), kShift}, {33, functionKey(9), kShift},
    {34, functionKey(10), kShift},
};
// clang-format on

// rxvt puts the modifiers of a numbered key into its final byte.
unsigned modsOfNumberedFinal(char final) {
    switch (final) {
    case '^':
        return kCtrl;
    case '$':
        return kShift;
    case '@':
        return kCtrl | kShift;
    default:
        return kNone;
    }
}

// Sequences that end in a letter: CSI x and SS3 x, with or without a
// modifier parameter. 'L' stands for the Linux console's CSI [ x.
struct LetterKey {
    char introducer;
    char final;
    PcKey key;
    unsigned mods;
};
// clang-format off
constexpr LetterKey kLetterKeys[] = {
    {'[', 'A', kUp, kNone},    {'[', 'B', kDown, kNone},  {'[', 'C', kRight, kNone},
    {'[', 'D', kLeft, kNone},  {'[', 'H', kHome, kNone},  {'[', 'F', kEnd, kNone},
    {'[', 'P', functionKey(1), kNone}, {'[', 'Q', functionKey(2), kNone},
    {'[', 'R', functionKey(3), kNone}, {'[', 'S', functionKey(4), kNone},
    {'[', 'a', kUp, kShift},   {'[', 'b', kDown, kShift}, {'[', 'c', kRight, kShift},
    {'[', 'd', kLeft, kShift},
    {'O', 'A', kUp, kNone},    {'O', 'B', kDown, kNone},  {'O', 'C', kRight, kNone},
    {'O', 'D', kLeft, kNone},  {'O', 'H', kHome, kNone},  {'O', 'F', kEnd, kNone},
    {'O', 'P', functionKey(1), kNone}, {'O', 'Q', functionKey(2), kNone},
    {'O', 'R', functionKey(3), kNone}, {'O', 'S', functionKey(4), kNone},
    {'O', 'a', kUp, kCtrl},    {'O', 'b', kDown, kCtrl},  {'O', 'c', kRight, kCtrl},
    {'O', 'd', kLeft, kCtrl},
    {'L', 'A', functionKey(1), kNone}, {'L', 'B', functionKey(2), kNone},
    {'L', 'C', functionKey(3), kNone}, {'L', 'D', functionKey(4), kNone},
    {'L', 'E', functionKey(5), kNone},
};
// clang-format on

// Sequences with one fixed meaning, whatever modifiers the terminal adds.
struct FixedKey {
    char introducer;
    std::string_view params;
    char final;
    Key key;
};
// clang-format off
constexpr FixedKey kFixedKeys[] = {
    {'[', "", 'Z', Key::ext(scan::ShiftTab)},
    {'[', "", 'P', Key::ext(scan::Del)},      // st outside keypad mode
    {'[', "4", 'h', Key::ext(scan::Ins)},     // st
    {'[', "", 'J', Key::ext(scan::CtrlEnd)},  // st
    {'[', "2", 'J', Key::ext(scan::Home)},    // st Shift+Home
    {'[', "", 'K', Key::ext(scan::End)},      // st Shift+End
    {'[', "2", 'K', Key::ext(scan::Del)},     // st Shift+Del
    {'[', "", 'L', Key::ext(kIns.ctrl)},      // st Ctrl+Ins
    {'[', "", 'M', Key::ext(kDel.ctrl)},      // st Ctrl+Del
    {'O', "", 'M', Key::ch('\r')},            // keypad Enter in keypad mode
    {'O', "", 'X', Key::ch('=')},
};
// clang-format on

// The other keypad keys in keypad mode: SS3 j to SS3 y.
constexpr std::string_view kKeypadFinals = "jklmnopqrstuvwxy";
constexpr std::string_view kKeypadChars = "*+,-./0123456789";

// Alt with a main key: ESC and the character the key types (kMainKeyRows).
std::optional<Key> altKey(char c) {
    if (c == '\t') return Key::ext(scan::ShiftTab);  // the Linux console's Shift+Tab
    if (c == '\r') return Key::ext(scan::AltEnter);
    if (c == '\x7F' || c == '\b') return Key::ext(scan::AltBackspace);
    for (const MainKeyRow& row : kMainKeyRows) {
        auto at = row.plain.find(c);
        if (at == std::string_view::npos) at = row.shifted.find(c);
        if (at != std::string_view::npos) return Key::ext(std::uint8_t(row.firstAltCode + at));
    }
    return std::nullopt;
}

// ---------------------------------------------------------------------------
// Escape sequences
// ---------------------------------------------------------------------------

// One escape sequence as read: ESC, the introducer ('[' or 'O', or 'L' for
// CSI [), the parameter bytes, any intermediate bytes and the final byte.
struct Sequence {
    enum class Status { Complete, Incomplete, NotASequence, Malformed };
    Status status;
    std::size_t length;  // bytes taken (for Malformed: the bytes to drop)
    char introducer = 0;
    std::string_view params;
    bool hasIntermediates = false;
    char final = 0;
};

bool isParamByte(char c) { return c >= 0x30 && c <= 0x3F; }
bool isIntermediateByte(char c) { return c >= 0x20 && c <= 0x2F; }
bool isFinalByte(char c) { return c >= 0x40 && c <= 0x7E; }

Sequence unfinished(Sequence::Status status, std::size_t length) {
    Sequence seq{};
    seq.status = status;
    seq.length = length;
    return seq;
}

// Reads the sequence at the start of `in` (ESC, then '[' or 'O').
Sequence readSequence(std::string_view in) {
    using Status = Sequence::Status;
    const char introducer = in[1];
    if (in.size() == 2) return unfinished(Status::Incomplete, 2);
    if (introducer == '[' && in[2] == '[') {
        if (in.size() == 3) return unfinished(Status::Incomplete, 3);
        if (!isFinalByte(in[3])) return unfinished(Status::Malformed, 3);
        return {Status::Complete, 4, 'L', {}, false, in[3]};
    }
    std::size_t i = 2;
    while (i < in.size() && isParamByte(in[i])) ++i;
    const std::string_view params = in.substr(2, i - 2);
    // rxvt ends Shift with a numbered key in '$', which is otherwise an
    // intermediate byte; no key sequence uses intermediates, so '$' ends it.
    if (introducer == '[' && i < in.size() && in[i] == '$' && !params.empty())
        return {Status::Complete, i + 1, introducer, params, false, '$'};
    const std::size_t intermediatesAt = i;
    if (introducer == '[')
        while (i < in.size() && isIntermediateByte(in[i])) ++i;
    if (i == in.size()) return unfinished(Status::Incomplete, i);
    if (!isFinalByte(in[i])) {
        // A byte that cannot continue a sequence: right after the introducer
        // it was no sequence at all; later on, the broken part is dropped and
        // the byte is read afresh.
        if (i == 2) return unfinished(Status::NotASequence, 2);
        return unfinished(Status::Malformed, i);
    }
    return {Status::Complete, i + 1, introducer, params, i > intermediatesAt, in[i]};
}

// The parameters as numbers: empty ones are 0. Nothing for private
// parameters (`?`, `<`, `:` …) or absurd values.
std::optional<std::vector<int>> numbersOf(std::string_view params) {
    std::vector<int> numbers{0};
    for (char c : params) {
        if (c == ';') {
            numbers.push_back(0);
        } else if (c >= '0' && c <= '9') {
            numbers.back() = numbers.back() * 10 + (c - '0');
            if (numbers.back() > 9999) return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    return numbers;
}

// The terminals' modifier parameter: 1 + Shift 1 + Alt 2 + Ctrl 4 + Meta 8.
std::optional<unsigned> modsOfParameter(int parameter) {
    if (parameter <= 1) return kNone;
    if (parameter > 16) return std::nullopt;
    return unsigned(parameter - 1);
}

std::optional<Key> numberedKeyOf(const std::vector<int>& numbers, char final, unsigned extraMods) {
    if (numbers.size() > 2) return std::nullopt;
    const auto mods = modsOfParameter(numbers.size() == 2 ? numbers[1] : 1);
    if (!mods) return std::nullopt;
    for (const NumberedKey& entry : kNumberedKeys)
        if (entry.number == numbers[0])
            return withMods(entry.key, entry.mods | *mods | modsOfNumberedFinal(final) | extraMods);
    return std::nullopt;
}

std::optional<Key> letterKeyOf(const std::vector<int>& numbers, char introducer, char final,
                               unsigned extraMods) {
    // CSI 1;5D (the usual form), CSI 5D and SS3 5P (older forms) carry the
    // modifier in the last parameter; no parameter means none.
    if (numbers.size() > 2 || (numbers.size() == 2 && numbers[0] > 1)) return std::nullopt;
    const auto mods = modsOfParameter(numbers.back());
    if (!mods) return std::nullopt;
    for (const LetterKey& entry : kLetterKeys)
        if (entry.introducer == introducer && entry.final == final)
            return withMods(entry.key, entry.mods | *mods | extraMods);
    return std::nullopt;
}

std::optional<Key> keyOf(const Sequence& seq, unsigned extraMods) {
    if (seq.hasIntermediates) return std::nullopt;
    for (const FixedKey& entry : kFixedKeys)
        if (entry.introducer == seq.introducer && entry.params == seq.params && entry.final == seq.final)
            return entry.key;
    if (seq.introducer == 'O' && seq.params.empty()) {
        const auto at = kKeypadFinals.find(seq.final);
        if (at != std::string_view::npos) return Key::ch(std::uint8_t(kKeypadChars[at]));
    }
    const auto numbers = numbersOf(seq.params);
    if (!numbers) return std::nullopt;
    if (seq.introducer == '[' && (seq.final == '~' || modsOfNumberedFinal(seq.final) != kNone))
        return numberedKeyOf(*numbers, seq.final, extraMods);
    return letterKeyOf(*numbers, seq.introducer, seq.final, extraMods);
}

}  // namespace

// ---------------------------------------------------------------------------
// Decoder
// ---------------------------------------------------------------------------

KeyDecoder::KeyDecoder(InputCharset charset, bool decodeEscapes)
    : charset_(std::move(charset)), decodeEscapes_(decodeEscapes) {}

void KeyDecoder::feed(std::string_view bytes, milliseconds now) {
    bytes_.append(bytes);
    arrived_.insert(arrived_.end(), bytes.size(), now);
}

void KeyDecoder::finishInput() { inputEnded_ = true; }

void KeyDecoder::discardPending() {
    bytes_.clear();
    arrived_.clear();
    start_ = 0;
}

CursorReportStart cursorReportStart(std::string_view in) {
    // ESC [ (or CSI) digits ; digits R, at most five digits to a number.
    std::size_t i = 0;
    const auto ended = [&] { return i == in.size(); };
    if (in.empty()) return {};
    if (in[0] == kEsc) {
        if (++i, ended()) return {i, false};
        if (in[i] != '[') return {};
    } else if (std::uint8_t(in[0]) != kCsi8) {
        return {};
    }
    ++i;
    for (int part = 0; part < 2; ++part) {
        for (std::size_t digits = 0; !ended() && in[i] >= '0' && in[i] <= '9'; ++i) {
            if (++digits > 5) return {};
        }
        if (ended()) return {i, false};
        if (in[i] != (part == 0 ? ';' : 'R')) return {};
        ++i;
    }
    return {i, true};
}

std::optional<CursorReport> cursorReportAt(std::string_view in) {
    const CursorReportStart start = cursorReportStart(in);
    if (!start.whole) return std::nullopt;
    int numbers[2] = {0, 0};
    int part = 0;
    const std::size_t intro = in[0] == kEsc ? 2 : 1;
    for (char c : in.substr(intro, start.length - intro - 1)) {
        if (c == ';') {
            ++part;
        } else {
            numbers[part] = numbers[part] * 10 + (c - '0');
        }
    }
    return CursorReport{std::max(numbers[0], 1), std::max(numbers[1], 1), start.length};
}

Key KeyDecoder::next(milliseconds now) { return decode(now, false); }

void KeyDecoder::dropLeadingAnswers(milliseconds now) { decode(now, true); }

// The next key; with `answersOnly`, only the answers before it are taken.
Key KeyDecoder::decode(milliseconds now, bool answersOnly) {
    if (owedUntil_ && (start_ < bytes_.size() ? arrived_[start_] : now) >= *owedUntil_)
        cursorReportOwed_ = false;
    while (start_ < bytes_.size()) {
        if (inString_) {
            const StringScan scan = scanString(start_, stringLast_, now);
            takeString(scan);
            if (scan.end == StringEnd::Held) return Key::none();
            continue;
        }
        if (const CursorReportStart answer = owedAnswerAt(start_); answer.length > 0) {
            if (answer.whole) {
                cursorReportOwed_ = false;
                consume(answer.length);
                continue;
            }
            if (!inputEnded_ && now - arrived_[start_ + answer.length - 1] < kAnswerPieceGap)
                return Key::none();
        }
        const Decoded decoded = decodeAt(start_, now);
        if (decoded.step == Step::NeedMore) return Key::none();
        if (answersOnly && decoded.step != Step::OpenString) return Key::none();
        if (decoded.step == Step::OpenString) {
            inString_ = true;
            stringLast_ = arrived_[start_ + decoded.length - 1];
            stringHead_.clear();
        }
        consume(decoded.length);
        if (decoded.step == Step::Emit) return decoded.key;
    }
    return Key::none();
}

std::optional<milliseconds> KeyDecoder::deadline() const {
    bool inString = inString_;
    milliseconds last = stringLast_;
    for (std::size_t at = start_; at < bytes_.size();) {
        if (inString) {
            const StringScan scan = scanString(at, last, std::nullopt);
            if (scan.end == StringEnd::Held) return arrived_[at + scan.length] + kAnswerPieceGap;
            if (scan.length > 0) last = arrived_[at + scan.length - 1];
            at += scan.length;
            inString = scan.end == StringEnd::Open;
            continue;
        }
        if (const CursorReportStart answer = owedAnswerAt(at); answer.length > 0) {
            if (answer.whole) {
                at += answer.length;
                continue;
            }
            if (!inputEnded_) return arrived_[at + answer.length - 1] + kAnswerPieceGap;
        }
        const Decoded decoded = decodeAt(at, std::nullopt);
        if (decoded.step == Step::Emit) return arrived_[at];
        if (decoded.step == Step::NeedMore) {
            if (!decodeEscapes_) return std::nullopt;
            return arrived_[at + runFrom(at) - 1] + kEscTimeout;
        }
        if (decoded.step == Step::OpenString) {
            inString = true;
            last = arrived_[at + decoded.length - 1];
        }
        at += decoded.length;
    }
    return std::nullopt;
}

// The bytes from `at` on that may belong to one key: they came without a
// pause of kEscTimeout between them. Redirected input has no pauses.
std::size_t KeyDecoder::runFrom(std::size_t at) const {
    const std::size_t limit = std::min(bytes_.size(), at + kLongestSequence);
    if (!decodeEscapes_) return bytes_.size() - at;
    std::size_t end = at + 1;
    while (end < limit && arrived_[end] - arrived_[end - 1] < kEscTimeout) ++end;
    return end - at;
}

// Decodes the key at `at`. Held-back bytes are decided when nothing more can
// join them: input has ended, a pause or another key follows them, or (given
// the time `now`) kEscTimeout has passed since the last of them came.
KeyDecoder::Decoded KeyDecoder::decodeAt(std::size_t at, std::optional<milliseconds> now) const {
    const std::size_t run = runFrom(at);
    const std::string_view in = std::string_view(bytes_).substr(at, run);
    bool decideNow = inputEnded_ || at + run < bytes_.size();
    if (decodeEscapes_ && now && *now - arrived_[at + run - 1] >= kEscTimeout) decideNow = true;
    // While an answer is owed its ESC is held across pauses (owedAnswerAt):
    // with a P after it, however late within the gap, it began a string.
    if (decodeEscapes_ && cursorReportOwed_ && in[0] == kEsc && at + 1 < bytes_.size() &&
        bytes_[at + 1] == 'P' && arrived_[at + 1] - arrived_[at] < kAnswerPieceGap)
        return {Step::OpenString, {}, 2};
    if (decodeEscapes_ && in[0] == kEsc) return decodeEscape(in, decideNow);
    return decodeCharacter(in, decideNow);
}

// `in` starts with ESC.
KeyDecoder::Decoded KeyDecoder::decodeEscape(std::string_view in, bool decideNow) const {
    const Decoded loneEsc{Step::Emit, Key::ch(27), 1};
    if (in.size() == 1) return decideNow ? loneEsc : Decoded{Step::NeedMore, {}, 0};

    const char second = in[1];
    if (second == '[' || second == 'O') {
        const Sequence seq = readSequence(in);
        switch (seq.status) {
        case Sequence::Status::Complete: {
            for (const SequenceKey& own : sequenceKeys_)
                if (in.substr(0, seq.length) == own.bytes) return {Step::Emit, own.key, seq.length};
            const auto key = keyOf(seq, kNone);
            if (key) return {Step::Emit, *key, seq.length};
            return {Step::Skip, {}, seq.length};
        }
        case Sequence::Status::Incomplete:
            if (!decideNow) return {Step::NeedMore, {}, 0};
            // Only the introducer came: it was typed with Alt. Anything
            // longer is a broken sequence and is dropped.
            if (seq.length == 2) return {Step::Emit, *altKey(second), 2};
            return {Step::Skip, {}, seq.length};
        case Sequence::Status::NotASequence:
            return {Step::Emit, *altKey(second), 2};
        case Sequence::Status::Malformed:
            return {Step::Skip, {}, seq.length};
        }
    }

    if (second == 'P') return {Step::OpenString, {}, 2};  // DCS, never Alt+P

    if (second == kEsc) {
        // ESC before a sequence is Alt with that key (rxvt); otherwise the
        // first Esc stands alone and the second is read afresh.
        if (in.size() == 2) return decideNow ? loneEsc : Decoded{Step::NeedMore, {}, 0};
        if (in[2] != '[' && in[2] != 'O') return loneEsc;
        const Sequence seq = readSequence(in.substr(1));
        if (seq.status == Sequence::Status::Incomplete && !decideNow) return {Step::NeedMore, {}, 0};
        if (seq.status != Sequence::Status::Complete) return loneEsc;
        const auto key = keyOf(seq, kAlt);
        if (key) return {Step::Emit, *key, seq.length + 1};
        return {Step::Skip, {}, seq.length + 1};
    }

    if (const auto key = altKey(second)) return {Step::Emit, *key, 2};
    return loneEsc;
}

// A typed character at the start of `in` (not ESC, when escapes are decoded).
KeyDecoder::Decoded KeyDecoder::decodeCharacter(std::string_view in, bool decideNow) const {
    const auto byte = std::uint8_t(in[0]);
    if (byte < 0x80) {
        if (!decodeEscapes_) return {Step::Emit, Key::ch(byte), 1};
        switch (byte) {
        case 0x00:
            return {Step::Emit, Key::ext(scan::Ctrl2), 1};  // Ctrl+@, as the PC's Ctrl+2
        case 0x1C:
            return {Step::Emit, Key::brk(), 1};  // Ctrl+\ stands in for Ctrl+Break
        case 0x7F:
            return {Step::Emit, Key::ch(8), 1};  // Backspace
        default:
            return {Step::Emit, Key::ch(byte), 1};
        }
    }

    // A character outside ASCII becomes its code page 437 byte. One whose
    // byte is a control code (the glyphs ☺, ♥ …) would act as a control
    // key, so it is refused like a character the code page lacks.
    if (decodeEscapes_ && byte == kDcs8 && isC1(byte)) return {Step::OpenString, {}, 1};
    const auto asKey = [](std::optional<std::uint8_t> cp437) {
        if (!cp437 || *cp437 < 0x20 || *cp437 == 0x7F) return Key::refused();
        return Key::ch(*cp437);
    };
    if (!charset_.utf8) {
        const std::int16_t mapped = charset_.toCp437[byte];
        return {Step::Emit, asKey(mapped < 0 ? std::nullopt : std::optional<std::uint8_t>(mapped)), 1};
    }

    const cp437::Utf8Step step = cp437::decodeUtf8(in);
    if (decodeEscapes_ && step.codePoint == char32_t(kDcs8)) return {Step::OpenString, {}, step.length};
    if (step.length == 0) {
        if (!decideNow) return {Step::NeedMore, {}, 0};
        return {Step::Emit, Key::refused(), in.size()};  // a character cut short
    }
    if (step.codePoint == U'\uFFFD' && step.length == 1) {
        // Malformed: the bad byte and the continuation bytes after it are one refused key.
        std::size_t length = 1;
        while (length < in.size() && length < 4 && (std::uint8_t(in[length]) & 0xC0) == 0x80) ++length;
        // The run may go on in bytes not read yet: wait for them, so the key
        // is the same however the bytes were split between reads.
        if (length == in.size() && length < 4 && !decideNow) return {Step::NeedMore, {}, 0};
        return {Step::Emit, Key::refused(), length};
    }
    return {Step::Emit, asKey(cp437::fromUnicode(step.codePoint)), step.length};
}

// The start of the owed answer at `at`, read across pauses.
CursorReportStart KeyDecoder::owedAnswerAt(std::size_t at) const {
    if (!decodeEscapes_ || !cursorReportOwed_) return {};
    if (owedUntil_ && arrived_[at] >= *owedUntil_) return {};
    const std::string_view in = std::string_view(bytes_).substr(at);
    const CursorReportStart start = cursorReportStart(in);
    if (start.whole && owedUntil_) {
        const auto report = cursorReportAt(in);
        if (report->row != repeated_.row || report->col != repeated_.col) return {};
    }
    return start;
}

// A byte of the 8-bit controls, not a character of the keyboard's charset.
bool KeyDecoder::isC1(std::uint8_t byte) const { return charset_.utf8 || charset_.toCp437[byte] < 0; }

KeyDecoder::StringScan KeyDecoder::scanString(std::size_t at, milliseconds last,
                                              std::optional<milliseconds> now) const {
    const auto scan = [at](StringEnd end, std::size_t body, std::size_t taken) {
        return StringScan{end, body - at, taken - at};
    };
    for (std::size_t i = at; i < bytes_.size(); ++i) {
        if (arrived_[i] - last >= kAnswerPieceGap) return scan(StringEnd::Cut, i, i);
        last = arrived_[i];
        const auto byte = std::uint8_t(bytes_[i]);
        switch (byte) {
        case 0x07:  // BEL, as xterm also ends a string
        case kSt8:
            return scan(StringEnd::Whole, i, i + 1);
        case 0x18:  // CAN and SUB cancel it
        case 0x1A:
            return scan(StringEnd::Cut, i, i + 1);
        case 0x1B:  // ESC \ is ST; any other ESC ends the string and starts what follows
        case 0xC2:  // U+009C, ST as UTF-8
            if (byte == 0xC2 && !charset_.utf8) break;
            if (i + 1 == bytes_.size()) {
                if (inputEnded_ || (now && *now - arrived_[i] >= kAnswerPieceGap))
                    return scan(StringEnd::Cut, i, i + 1);
                return scan(StringEnd::Held, i, i);
            }
            if (arrived_[i + 1] - arrived_[i] >= kAnswerPieceGap) return scan(StringEnd::Cut, i, i + 1);
            if (std::uint8_t(bytes_[i + 1]) == (byte == 0x1B ? '\\' : kSt8))
                return scan(StringEnd::Whole, i, i + 2);
            if (byte == 0x1B) return scan(StringEnd::Cut, i, i);
            break;
        default:
            break;
        }
    }
    return scan(inputEnded_ ? StringEnd::Cut : StringEnd::Open, bytes_.size(), bytes_.size());
}

void KeyDecoder::takeString(const StringScan& scan) {
    const std::size_t room = kLongestShapeAnswer + 1 - std::min(stringHead_.size(), kLongestShapeAnswer + 1);
    stringHead_.append(bytes_, start_, std::min(scan.body, room));
    if (scan.length > 0) stringLast_ = arrived_[start_ + scan.length - 1];
    if (scan.end == StringEnd::Whole) {
        if (const auto shape = cursorShapeOfAnswer(stringHead_)) reportedShape_ = shape;
    }
    if (scan.end == StringEnd::Whole || scan.end == StringEnd::Cut) inString_ = false;
    consume(scan.length);
}

void KeyDecoder::consume(std::size_t length) {
    start_ += length;
    if (start_ == bytes_.size()) {
        bytes_.clear();
        arrived_.clear();
        start_ = 0;
    } else if (start_ >= 4096) {
        bytes_.erase(0, start_);
        arrived_.erase(arrived_.begin(), arrived_.begin() + std::ptrdiff_t(start_));
        start_ = 0;
    }
}

}  // namespace kestravo
