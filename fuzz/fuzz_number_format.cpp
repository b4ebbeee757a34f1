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

// The picture's field as the picture rules define it: it starts at the first
// "#", or at a "." directly followed by "#".
struct Field {
    std::size_t start = 0;
    std::size_t length = 0;
    int intPlaces = 0;
    bool point = false;
    int decimals = 0;
};

std::optional<Field> fieldOf(const std::string& picture) {
    std::size_t i = 0;
    while (i < picture.size() && picture[i] != '#' &&
           !(picture[i] == '.' && i + 1 < picture.size() && picture[i + 1] == '#'))
        ++i;
    if (i == picture.size()) return std::nullopt;
    Field f;
    f.start = i;
    for (; i < picture.size() && picture[i] == '#'; ++i) ++f.intPlaces;
    if (i < picture.size() && picture[i] == '.') {
        f.point = true;
        for (++i; i < picture.size() && picture[i] == '#'; ++i) ++f.decimals;
    }
    f.length = i - f.start;
    return f;
}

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

void checkPicture(const std::string& picture, const std::vector<float>& values) {
    const std::optional<std::string> text = kestravo::formatUsing(picture, values);
    const std::optional<Field> f = fieldOf(picture);
    if (!f || f->length > kestravo::kMaxPictureField) {
        check(!text, "a picture without a field, or with a field over 24 characters, is refused",
              [&] { return std::string(quoted(picture)); });
        return;
    }
    check(text.has_value(), "a picture with a field formats", [&] { return std::string(quoted(picture)); });
    const std::string before = picture.substr(0, f->start);
    const std::string after = picture.substr(f->start + f->length);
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
        if (std::isfinite(value)) checkField(field, *f, value, picture);
    }
    check(joined == *text, "several values are the picture once per value",
          [&] { return std::string(quoted(*text) + " through " + quoted(picture)); });
}

// Picture characters: the field marks and literals that are neither digits
// nor anything a field shows.
constexpr std::string_view kPictureAlphabet = "####..  X:=";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Bytes in(data, size);
    std::string picture;
    const std::size_t length = in.byte() % 40;
    for (std::size_t i = 0; i < length; ++i) picture += kPictureAlphabet[in.byte() % kPictureAlphabet.size()];
    std::vector<float> values;
    while (in.left() >= 4 && values.size() < 4) values.push_back(in.single());
    if (values.empty()) values.push_back(0.0f);
    for (float value : values) checkFreeFormat(value);
    checkPicture(picture, values);
    return 0;
}
