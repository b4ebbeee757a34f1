// Number texts over arbitrary single-precision values: formatFree and
// formatUsing with pictures made of "#", "." and literal characters.
//
// Free format: the sign place, the digits and one trailing blank; read back
// with readNumberEntry it lies within half a unit of the value's 7th
// significant digit (plus the rounding of the read-back to single precision).
// Pictures: no picture without a field or with a field over 24 characters is
// formatted; every literal character stands where the picture has it; a
// field without the "%" mark is exactly as wide as the picture's field (its
// integer places, plus its decimal places and one for a point); any field,
// marked or not, reads back within half a unit of its last digit shown.
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "FuzzBytes.h"
#include "console/EntryReader.h"
#include "console/NumberFormat.h"

namespace {

using kestravo::fuzz::Bytes;
using kestravo::fuzz::check;
using kestravo::fuzz::quoted;

std::string show(float value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.9g (%a)", double(value), double(value));
    return text;
}

// The power of ten of the value's leading digit, from its exact decimal form.
int leadingPower(double magnitude) {
    char text[40];
    std::snprintf(text, sizeof text, "%.15e", magnitude);
    return std::atoi(std::strchr(text, 'e') + 1);
}

// The gap between the value and the next single-precision value away from zero.
double singleStep(float value) {
    const float next = std::nextafter(std::fabs(value), std::numeric_limits<float>::infinity());
    return double(next) - double(std::fabs(value));
}

void checkFreeFormat(float value) {
    const std::string text = kestravo::formatFree(value);
    if (!std::isfinite(value)) return;
    check(text.size() >= 3 && text.back() == ' ', "a free-format number ends in one blank",
          [&] { return std::string(quoted(text)); });
    check(text[0] == (value < 0 ? '-' : ' '), "the sign place is a blank or \"-\"",
          [&] { return std::string(quoted(text) + " for " + show(value)); });
    check(text.size() <= 14, "a free-format number is at most 14 characters",
          [&] { return std::string(quoted(text)); });
    const kestravo::NumberReading back = kestravo::readNumberEntry(text);
    check(back.outcome == kestravo::NumberReading::Outcome::Value, "a free-format number reads back",
          [&] { return std::string(quoted(text) + " for " + show(value)); });
    if (value == 0.0f) {
        check(back.value == 0.0f, "zero reads back as zero", [&] { return std::string(quoted(text)); });
        return;
    }
    // Rounding to 7 digits may carry into a new leading digit (9999999.5 is
    // 1E+07); half a unit of the 7th digit of the value itself still bounds it.
    const double halfUnit = 0.5 * std::pow(10.0, leadingPower(std::fabs(double(value))) - 6);
    const double error = std::fabs(double(back.value) - double(value));
    check(error <= halfUnit * (1 + 1e-9) + singleStep(value), "free format keeps 7 significant digits", [&] {
        return std::string(quoted(text) + " for " + show(value) + " reads back as " + show(back.value));
    });
}

// A picture as the fuzzer builds it: literals, a field of `intPlaces` "#",
// an optional point and `decimals` "#", then literals. The judge knows the
// field because it built it, so it never reads the picture back.
struct Field {
    int intPlaces = 0;
    bool point = false;
    int decimals = 0;

    // A field needs a "#"; a lone point is a literal.
    bool exists() const { return intPlaces + decimals > 0; }
    std::size_t length() const { return std::size_t(intPlaces) + (point ? std::size_t(decimals) + 1 : 0); }
    std::string text() const {
        return std::string(std::size_t(intPlaces), '#') +
               (point ? "." + std::string(std::size_t(decimals), '#') : "");
    }
};

struct Picture {
    std::string before;
    Field field;
    std::string after;

    std::string text() const { return before + field.text() + after; }
};

// The unit of the last digit a field shows: 10^-F, times 10^E in exponent form.
double lastDigitUnit(const std::string& field, const Field& f) {
    double unit = std::pow(10.0, -f.decimals);
    if (const auto e = field.find('E'); e != std::string::npos)
        unit *= std::pow(10.0, std::atoi(field.c_str() + e + 1));
    return unit;
}

void checkField(const std::string& field, const Field& f, float value, const std::string& picture) {
    const auto context = [&] {
        return quoted(field) + " for " + show(value) + " through " + quoted(picture);
    };
    const bool marked = !field.empty() && field[0] == '%';
    const std::size_t width = std::size_t(f.intPlaces) + (f.point ? std::size_t(f.decimals) + 1 : 0);
    if (!marked) {
        check(field.size() == width, "an unmarked field is as wide as the picture's field", context);
    } else {
        check(field.size() > width, "a marked field is longer than the picture's field", context);
    }
    if (f.point) {
        const std::size_t point = field.find('.');
        check(point != std::string::npos, "a field with a point shows it", context);
        const std::size_t e = field.find('E');
        const std::size_t decimalsShown = (e == std::string::npos ? field.size() : e) - point - 1;
        check(decimalsShown == std::size_t(f.decimals), "a field shows exactly its decimal places", context);
    }
    std::string digits = marked ? field.substr(1) : field;
    // A negative value that rounds to zero in a one-place field shows its
    // sign alone.
    if (digits.find_first_of("0123456789") == std::string::npos && digits.find('-') != std::string::npos)
        digits = "-0";
    char* end = nullptr;
    const double shown = std::strtod(digits.c_str(), &end);
    check(end != digits.c_str() && std::string_view(end).find_first_not_of(' ') == std::string_view::npos,
          "a field holds one number", context);
    const double error = std::fabs(shown - double(value));
    // Digits come from the value's 16-digit expansion, so allow that much too.
    const double bound = 0.5 * lastDigitUnit(field, f) * (1 + 1e-9) + std::fabs(double(value)) * 1e-15;
    check(error <= bound, "a field reads back within half a unit of its last digit", context);
}

void checkPicture(const Picture& built, const std::vector<float>& values) {
    const std::string picture = built.text();
    const Field& f = built.field;
    const std::optional<std::string> text = kestravo::formatUsing(picture, values);
    if (!f.exists() || f.length() > kestravo::kMaxPictureField) {
        check(!text, "a picture without a field, or with a field over 24 characters, is refused",
              [&] { return std::string(quoted(picture)); });
        return;
    }
    check(text.has_value(), "a picture with a field formats", [&] { return std::string(quoted(picture)); });
    const std::string& before = built.before;
    const std::string& after = built.after;
    // Several values are the picture once per value, one after the other.
    std::string joined;
    for (float value : values) {
        const std::string one = kestravo::formatUsing(picture, std::span<const float>(&value, 1)).value();
        joined += one;
        const auto context = [&] { return quoted(one) + " through " + quoted(picture); };
        check(one.size() >= before.size() + after.size() && one.compare(0, before.size(), before) == 0 &&
                  one.compare(one.size() - after.size(), after.size(), after) == 0,
              "literals around the field stand as written", context);
        const std::string field = one.substr(before.size(), one.size() - before.size() - after.size());
        if (std::isfinite(value)) checkField(field, f, value, picture);
    }
    check(joined == *text, "several values are the picture once per value",
          [&] { return std::string(quoted(*text) + " through " + quoted(picture)); });
}

// Literal characters: none is a digit or anything a field shows. Before the
// field there is no "#"; after it a "#" is a literal, except right after the
// field, where it would lengthen it.
constexpr std::string_view kBefore = "  X:=.";
constexpr std::string_view kAfter = "  X:=.#";

std::string literals(Bytes& in, std::string_view alphabet) {
    std::string text;
    const std::size_t length = in.byte() % 8;
    for (std::size_t i = 0; i < length; ++i) text += alphabet[in.byte() % alphabet.size()];
    return text;
}

Picture pictureFrom(Bytes& in) {
    Picture p;
    p.field.intPlaces = in.byte() % 26;
    p.field.point = (in.byte() & 1) != 0;
    p.field.decimals = p.field.point ? in.byte() % 26 : 0;
    p.before = literals(in, kBefore);
    p.after = literals(in, p.field.exists() ? kAfter : kBefore);
    // A point right before a "#" would start the field early; a "#" right
    // after the field, or a point after a field without one, would belong
    // to it.
    if (!p.before.empty() && p.before.back() == '.' && p.field.intPlaces > 0) p.before.back() = 'X';
    if (!p.after.empty() && (p.after[0] == '#' || (p.after[0] == '.' && !p.field.point))) p.after[0] = 'X';
    return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Bytes in(data, size);
    const Picture picture = pictureFrom(in);
    std::vector<float> values;
    while (in.left() >= 4 && values.size() < 4) values.push_back(in.single());
    if (values.empty()) values.push_back(0.0f);
    for (float value : values) checkFreeFormat(value);
    checkPicture(picture, values);
    return 0;
}
