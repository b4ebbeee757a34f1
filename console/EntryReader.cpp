#include "console/EntryReader.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>

namespace kestravo {
namespace {

constexpr std::size_t kSignificantDigits = 18;
// Exponents are capped while they are read; anything this large is far
// outside the single-precision range either way.
constexpr long long kExponentCap = 1'000'000;
// The smallest magnitude that rounds to infinity in single precision:
// halfway between the largest single and 2^128.
constexpr double kSingleOverflow = 0x1.ffffffp+127;

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Walks through an entry; peek() gives '\0' at the end.
class EntryScanner {
public:
    explicit EntryScanner(std::string_view text) : text_(text) {}

    bool atEnd() const { return pos_ >= text_.size(); }
    char peek() const { return atEnd() ? '\0' : text_[pos_]; }
    void advance() { ++pos_; }
    void skipBlanks() {
        while (!atEnd() && isBlank(text_[pos_])) advance();
    }
    // Inside a decimal number blanks count for nothing.
    char peekPastBlanks() {
        skipBlanks();
        return peek();
    }
    bool onlyBlanksLeft() {
        skipBlanks();
        return atEnd();
    }
    std::string_view rest() const { return text_.substr(pos_); }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// A decimal number as typed: its value is digits x 10^(scale + exponent).
struct DecimalNumber {
    bool negative = false;
    std::string digits;  // the significant digits kept: no leading zeros, at most 18
    long long scale = 0;
    bool hasPoint = false;
    bool hasExponent = false;
    long long exponent = 0;

    void addMantissaDigit(char c) {
        if (digits.empty() && c == '0') {
            if (hasPoint) --scale;
            return;
        }
        if (digits.size() < kSignificantDigits) {
            digits += c;
            if (hasPoint) --scale;
        } else if (!hasPoint) {
            ++scale;  // a digit beyond the kept ones only scales the value
        }
    }
};

void scanMantissa(EntryScanner& in, DecimalNumber& number) {
    for (;;) {
        const char c = in.peekPastBlanks();
        if (isDigit(c)) {
            number.addMantissaDigit(c);
        } else if (c == '.' && !number.hasPoint) {
            number.hasPoint = true;
        } else {
            return;
        }
        in.advance();
    }
}

void scanExponent(EntryScanner& in, DecimalNumber& number) {
    const char letter = in.peekPastBlanks();
    if (letter != 'E' && letter != 'e' && letter != 'D' && letter != 'd') return;
    number.hasExponent = true;
    in.advance();
    bool negative = false;
    const char sign = in.peekPastBlanks();
    if (sign == '+' || sign == '-') {
        negative = sign == '-';
        in.advance();
    }
    long long magnitude = 0;
    for (char c = in.peekPastBlanks(); isDigit(c); c = in.peekPastBlanks()) {
        if (magnitude < kExponentCap) magnitude = magnitude * 10 + (c - '0');
        in.advance();
    }
    number.exponent = negative ? -magnitude : magnitude;
}

DecimalNumber scanDecimal(EntryScanner& in) {
    DecimalNumber number;
    const char sign = in.peekPastBlanks();
    if (sign == '+' || sign == '-') {
        number.negative = sign == '-';
        in.advance();
    }
    scanMantissa(in, number);
    scanExponent(in, number);
    return number;
}

// Rounds the decimal value to double precision, then to single precision;
// empty when its magnitude is beyond the single-precision range. A zero,
// also one that is too small for single precision, is always +0.
struct Rounded {
    float single = 0;
    double exact = 0;  // the double it was rounded from
};
std::optional<Rounded> toSingle(const DecimalNumber& number) {
    if (number.digits.empty()) return Rounded{};
    const long long power = number.scale + number.exponent;
    const long long leadingPower = power + static_cast<long long>(number.digits.size()) - 1;
    if (leadingPower > 39) return std::nullopt;
    if (leadingPower < -60) return Rounded{};
    // Digits and a power of ten, no point: the same in every locale.
    const std::string text = number.digits + "e" + std::to_string(power);
    double magnitude = 0;
    std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (magnitude >= kSingleOverflow) return std::nullopt;
    const float single = static_cast<float>(magnitude);
    if (single == 0.0f) return Rounded{};
    return number.negative ? Rounded{-single, -magnitude} : Rounded{single, magnitude};
}

// The exact value of a whole number written without point or exponent;
// empty when it is not one or lies beyond 64-bit range.
std::optional<std::int64_t> wholeValue(const DecimalNumber& number) {
    if (number.hasPoint || number.hasExponent) return std::nullopt;
    if (number.scale > 0) return std::nullopt;  // more than 18 digits
    std::int64_t value = 0;
    for (char c : number.digits) value = value * 10 + (c - '0');
    return number.negative ? -value : value;
}

bool wholeWithin(const DecimalNumber& number, std::int64_t low, std::int64_t high) {
    const auto value = wholeValue(number);
    return value && *value >= low && *value <= high;
}

NumberReading refused(NumberReading::Outcome outcome) {
    NumberReading reading;
    reading.outcome = outcome;
    return reading;
}

NumberReading accepted(float value, double exact) {
    NumberReading reading;
    reading.value = value;
    reading.exact = exact;
    return reading;
}

// The form of the entry is judged before its value: a wrong type mark or
// anything after the number refuses it even when the value would overflow.
NumberReading readDecimal(EntryScanner& in) {
    const DecimalNumber number = scanDecimal(in);
    const char mark = in.peekPastBlanks();
    if (mark == '%' && !wholeWithin(number, -32768, 32767))
        return refused(NumberReading::Outcome::TypeMismatch);
    if (mark == '&' && !wholeWithin(number, std::numeric_limits<std::int32_t>::min(),
                                    std::numeric_limits<std::int32_t>::max()))
        return refused(NumberReading::Outcome::TypeMismatch);
    if (mark == '!' || mark == '#' || mark == '%' || mark == '&') in.advance();
    if (!in.onlyBlanksLeft()) return refused(NumberReading::Outcome::Redo);
    const auto value = toSingle(number);
    if (!value) return refused(NumberReading::Outcome::Overflow);
    return accepted(value->single, value->exact);
}

int radixDigit(char c, unsigned base) {
    int digit = -1;
    if (isDigit(c))
        digit = c - '0';
    else if (c >= 'A' && c <= 'F')
        digit = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f')
        digit = c - 'a' + 10;
    return digit >= 0 && static_cast<unsigned>(digit) < base ? digit : -1;
}

std::int32_t asInt16(std::uint32_t bits) { return static_cast<std::int16_t>(bits & 0xFFFFu); }
std::int32_t asInt32(std::uint32_t bits) { return static_cast<std::int32_t>(bits); }

// "&H" hexadecimal, "&O" or "&" octal, blanks not allowed inside. The digits
// are a bit pattern: up to 16 bits it is a 16-bit two's complement value
// (&HFFFF is -1), up to 32 bits a 32-bit one (&H10000 is 65536); more is an
// overflow. The "%" mark asks for 16 bits, the "&" mark for 32 (&HFFFF& is
// 65535). As with a decimal number, the mark and what follows are judged
// before the overflow.
NumberReading readRadixNumber(EntryScanner& in) {
    in.advance();  // the '&'
    unsigned base = 8;
    const char letter = in.peek();
    if (letter == 'H' || letter == 'h') base = 16;
    if (base == 16 || letter == 'O' || letter == 'o') in.advance();

    std::uint64_t bits = 0;
    bool beyond32Bits = false;
    for (int digit = radixDigit(in.peek(), base); digit >= 0; digit = radixDigit(in.peek(), base)) {
        bits = bits * base + static_cast<unsigned>(digit);
        if (bits > 0xFFFFFFFFu) {
            beyond32Bits = true;
            bits = 0xFFFFFFFFu;  // keeps the loop from wrapping round
        }
        in.advance();
    }
    const auto pattern = static_cast<std::uint32_t>(bits);
    bool asInt32Mark = false;
    switch (in.peek()) {
    case '%':
        if (beyond32Bits || pattern > 0xFFFFu) return refused(NumberReading::Outcome::TypeMismatch);
        in.advance();
        break;
    case '&':
        asInt32Mark = true;
        in.advance();
        break;
    case '!':
    case '#':
        in.advance();
        break;
    default:
        break;
    }
    if (!in.onlyBlanksLeft()) return refused(NumberReading::Outcome::Redo);
    if (beyond32Bits) return refused(NumberReading::Outcome::Overflow);
    const std::int32_t value = pattern <= 0xFFFFu && !asInt32Mark ? asInt16(pattern) : asInt32(pattern);
    return accepted(static_cast<float>(value), value);
}

TextReading acceptedText(std::string_view value) {
    TextReading reading;
    reading.accepted = true;
    reading.value = std::string(value);
    return reading;
}

TextReading readQuotedText(EntryScanner& in) {
    in.advance();  // the opening quote
    const std::string_view rest = in.rest();
    const std::size_t close = rest.find('"');
    if (close == std::string_view::npos) return acceptedText(rest);
    EntryScanner after(rest.substr(close + 1));
    if (!after.onlyBlanksLeft()) return {};
    return acceptedText(rest.substr(0, close));
}

TextReading readPlainText(std::string_view rest) {
    if (rest.find(',') != std::string_view::npos) return {};
    const std::size_t last = rest.find_last_not_of(' ');
    return acceptedText(last == std::string_view::npos ? std::string_view{} : rest.substr(0, last + 1));
}

}  // namespace

NumberReading readNumberEntry(std::string_view entry) {
    EntryScanner in(entry);
    if (in.peekPastBlanks() == '&') return readRadixNumber(in);
    return readDecimal(in);
}

TextReading readTextEntry(std::string_view entry) {
    EntryScanner in(entry);
    if (in.peekPastBlanks() == '"') return readQuotedText(in);
    return readPlainText(in.rest());
}

const char* refusalMessage(NumberReading::Outcome outcome) {
    switch (outcome) {
    case NumberReading::Outcome::Value:
        return nullptr;
    case NumberReading::Outcome::Overflow:
        return "Overflow";
    case NumberReading::Outcome::TypeMismatch:
        return "Type mismatch";
    case NumberReading::Outcome::Redo:
        break;
    }
    return "";
}

}  // namespace kestravo
