#include "console/NumberFormat.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace kestravo {

namespace {

// A non-negative decimal number: the integer `digits` times 10 to `exp`.
// `digits` has no leading zeros; it is empty for zero.
struct Decimal {
    std::string digits;
    int exp = 0;

    bool isZero() const { return digits.empty(); }
    // The power of ten of the leading digit.
    int leadingPower() const { return exp + int(digits.size()) - 1; }
};

// The magnitude's decimal expansion to 16 significant digits. The float
// widens to double exactly, and the conversion to 16 digits is correctly
// rounded, so the digits are those of the stored value itself.
Decimal expand(float value) {
    Decimal d;
    if (value == 0.0f) return d;
    char text[32];
    const auto result =
        std::to_chars(text, text + sizeof text, std::fabs(double(value)), std::chars_format::scientific, 15);
    // text is "d.ddddddddddddddde+XX"
    const std::string_view s(text, std::size_t(result.ptr - text));
    const std::size_t e = s.find('e');
    d.digits = std::string(1, s[0]) + std::string(s.substr(2, e - 2));
    d.exp = std::atoi(std::string(s.substr(e + 1)).c_str()) - int(d.digits.size() - 1);
    return d;
}

// Adds one to the last digit, carrying; "999" becomes "1000".
void incrementLastDigit(std::string& digits) {
    for (std::size_t i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return;
        }
        digits[i] = '0';
    }
    digits.insert(digits.begin(), '1');
}

// Rounds half away from zero so that the last digit kept is the one of
// 10 to `power`.
Decimal roundToPower(Decimal d, int power) {
    if (d.isZero() || d.exp >= power) return d;
    const std::size_t drop = std::size_t(power - d.exp);
    const std::size_t length = d.digits.size();
    if (drop > length) return {};  // every digit is below half a unit
    const bool up = d.digits[length - drop] >= '5';
    d.digits.resize(length - drop);
    d.exp = power;
    if (up) {
        incrementLastDigit(d.digits);
    } else if (d.digits.empty()) {
        return {};
    }
    return d;
}

void dropTrailingZeros(Decimal& d) {
    while (!d.digits.empty() && d.digits.back() == '0') {
        d.digits.pop_back();
        ++d.exp;
    }
}

// Rounds half away from zero to `count` significant digits; the result
// holds exactly `count` digits (zeros completing it where needed).
Decimal roundToSignificant(const Decimal& d, int count) {
    Decimal r = roundToPower(d, d.leadingPower() - count + 1);
    while (int(r.digits.size()) > count) {  // a carry made a new leading digit
        r.digits.pop_back();
        ++r.exp;
    }
    while (int(r.digits.size()) < count) {
        r.digits.push_back('0');
        --r.exp;
    }
    return r;
}

std::string zeros(int count) { return std::string(std::size_t(count > 0 ? count : 0), '0'); }

// "E", the exponent's sign and at least two digits.
std::string exponentText(int exponent) {
    std::string digits = std::to_string(std::abs(exponent));
    if (digits.size() < 2) digits.insert(digits.begin(), '0');
    return std::string("E") + (exponent < 0 ? '-' : '+') + digits;
}

// Infinities and NaN never come out of the system's own arithmetic (its
// faults end the program first); they are still shown rather than garbled.
std::string nonFiniteText(float value) { return std::isnan(value) ? "NAN" : "INF"; }

std::string signPlace(bool negative) { return negative ? "-" : " "; }

// --- free format ---------------------------------------------------------

std::string freeDigits(const Decimal& rounded) {
    const int n = int(rounded.digits.size());
    const int e = rounded.exp;
    const int intCount = n + e;
    if (e < -7 || e > 7 || intCount > 7) {
        std::string text(1, rounded.digits[0]);
        if (n > 1) text += "." + rounded.digits.substr(1);
        return text + exponentText(intCount - 1);
    }
    if (intCount <= 0) return "." + zeros(-intCount) + rounded.digits;
    if (e >= 0) return rounded.digits + zeros(e);
    return rounded.digits.substr(0, std::size_t(intCount)) + "." +
           rounded.digits.substr(std::size_t(intCount));
}

// --- pictures --------------------------------------------------------------

struct Field {
    std::size_t start = 0;
    std::size_t length = 0;
    int intPlaces = 0;
    bool point = false;
    int decimals = 0;
};

// The picture's numeric field: it begins at the first "#", or at a "."
// directly followed by "#".
std::optional<Field> findField(std::string_view picture) {
    std::size_t i = 0;
    while (i < picture.size() &&
           !(picture[i] == '#' || (picture[i] == '.' && i + 1 < picture.size() && picture[i + 1] == '#'))) {
        ++i;
    }
    if (i == picture.size()) return std::nullopt;
    Field field;
    field.start = i;
    for (; i < picture.size() && picture[i] == '#'; ++i) ++field.intPlaces;
    if (i < picture.size() && picture[i] == '.') {
        field.point = true;
        ++i;
        for (; i < picture.size() && picture[i] == '#'; ++i) ++field.decimals;
    }
    field.length = i - field.start;
    return field;
}

// The digits before and after the point of a value rounded to `decimals`
// places: no leading zeros before the point, exactly `decimals` after it.
struct FixedParts {
    std::string whole;
    std::string fraction;
};

FixedParts fixedParts(const Decimal& rounded, int decimals) {
    if (rounded.isZero()) return {"", zeros(decimals)};
    if (rounded.exp >= 0) return {rounded.digits + zeros(rounded.exp), zeros(decimals)};
    const int fractionCount = -rounded.exp;
    const int length = int(rounded.digits.size());
    FixedParts parts;
    if (length > fractionCount) {
        parts.whole = rounded.digits.substr(0, std::size_t(length - fractionCount));
        parts.fraction = rounded.digits.substr(std::size_t(length - fractionCount));
    } else {
        parts.fraction = zeros(fractionCount - length) + rounded.digits;
    }
    parts.fraction += zeros(decimals - fractionCount);
    return parts;
}

// A value far too wide for its field: "%", the sign place, the leading
// significant digits in the field's places, and an exponent.
std::string exponentField(const Decimal& magnitude, bool negative, const Field& field) {
    const int wholeCount = field.intPlaces > 1 ? field.intPlaces - 1 : 1;
    const int count = wholeCount + field.decimals;
    const Decimal r = roundToSignificant(magnitude, count);
    std::string text = "%" + signPlace(negative) + r.digits.substr(0, std::size_t(wholeCount));
    if (field.point) text += "." + r.digits.substr(std::size_t(wholeCount));
    return text + exponentText(r.leadingPower() - (wholeCount - 1));
}

std::string formatField(float value, const Field& field) {
    const bool negative = value < 0.0f;
    if (!std::isfinite(value)) return "%" + signPlace(negative) + nonFiniteText(value);
    const Decimal magnitude = expand(value);
    const FixedParts parts = fixedParts(roundToPower(magnitude, -field.decimals), field.decimals);
    const std::string fraction = field.point ? "." + parts.fraction : "";
    const int wholeCount = int(parts.whole.size());
    const int need = wholeCount + (negative ? 1 : 0);
    const std::string sign = negative ? "-" : "";
    if (need <= field.intPlaces) {
        int blanks = field.intPlaces - need;
        std::string whole = parts.whole;
        if (wholeCount == 0 && blanks >= 1) {
            --blanks;
            whole = "0";
        }
        return std::string(std::size_t(blanks), ' ') + sign + whole + fraction;
    }
    if (need - field.intPlaces <= 4) return "%" + sign + parts.whole + fraction;
    return exponentField(magnitude, negative, field);
}

}  // namespace

std::string formatFree(float value) {
    const bool negative = value < 0.0f;
    if (!std::isfinite(value)) return signPlace(negative) + nonFiniteText(value) + " ";
    const Decimal magnitude = expand(value);
    if (magnitude.isZero()) return " 0 ";
    Decimal rounded = roundToSignificant(magnitude, 7);
    dropTrailingZeros(rounded);
    return signPlace(negative) + freeDigits(rounded) + " ";
}

std::optional<std::string> formatUsing(std::string_view picture, std::span<const float> values) {
    const std::optional<Field> field = findField(picture);
    if (!field || field->length > kMaxPictureField) return std::nullopt;
    const std::string_view before = picture.substr(0, field->start);
    const std::string_view after = picture.substr(field->start + field->length);
    std::string text;
    for (float value : values) {
        text += before;
        text += formatField(value, *field);
        text += after;
    }
    return text;
}

}  // namespace kestravo
