// Reading finished line entries: readNumberEntry and readTextEntry over
// arbitrary bytes.
//
// Number entries: an accepted value is finite; blanks before or after the
// entry change nothing; a plain decimal number (sign, digits, point, E or D
// exponent, at most 18 significant digits) gives exactly the value of the
// decimal rounded to double and then to single precision, or "Overflow" when
// that is beyond the single-precision range; the form of an entry is judged
// before its value, so text after any entry refuses it with "Redo from start"
// alone, unless its type mark was already refused.
// Text entries: leading blanks change nothing; an accepted text without
// double quotes reads back the same when typed in quotes.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "FuzzBytes.h"
#include "console/EntryReader.h"

namespace {

using kestravo::NumberReading;
using kestravo::fuzz::check;
using kestravo::fuzz::quoted;

std::string describe(const NumberReading& r) {
    static const char* const names[] = {"Value", "Redo", "Overflow", "TypeMismatch"};
    std::string text = names[int(r.outcome)];
    if (r.outcome == NumberReading::Outcome::Value) {
        char value[48];
        std::snprintf(value, sizeof value, " %.9g", double(r.value));
        text += value;
    }
    return text;
}

bool sameReading(const NumberReading& a, const NumberReading& b) {
    if (a.outcome != b.outcome) return false;
    if (a.outcome != NumberReading::Outcome::Value) return true;
    return std::memcmp(&a.value, &b.value, sizeof a.value) == 0;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The entry as a plain decimal number in strtod's syntax, when it is one:
// no blanks, no type mark, at least one digit, at most 18 significant digits.
std::optional<std::string> plainDecimal(std::string_view entry) {
    std::string text;
    std::size_t i = 0;
    if (i < entry.size() && (entry[i] == '+' || entry[i] == '-')) text += entry[i++];
    int digits = 0;
    int significant = 0;
    bool point = false;
    for (; i < entry.size(); ++i) {
        const char c = entry[i];
        if (isDigit(c)) {
            ++digits;
            if (c != '0' || significant > 0) ++significant;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
        text += c;
    }
    if (digits == 0 || significant > 18) return std::nullopt;
    if (i < entry.size() && (entry[i] == 'E' || entry[i] == 'e' || entry[i] == 'D' || entry[i] == 'd')) {
        ++i;
        std::string exponent = "e";
        if (i < entry.size() && (entry[i] == '+' || entry[i] == '-')) exponent += entry[i++];
        std::size_t expDigits = 0;
        for (; i < entry.size() && isDigit(entry[i]); ++i, ++expDigits) exponent += entry[i];
        if (expDigits > 0) text += exponent;  // a letter without digits means exponent 0
    }
    if (i != entry.size()) return std::nullopt;
    return text;
}

void checkNumberEntry(std::string_view entry) {
    const NumberReading reading = kestravo::readNumberEntry(entry);
    if (reading.outcome == NumberReading::Outcome::Value) {
        check(std::isfinite(reading.value), "an accepted number is finite",
              [&] { return std::string(quoted(entry)); });
    }
    for (const char* blank : {" ", "\t"}) {
        const std::string before = std::string(blank) + std::string(entry);
        const std::string after = std::string(entry) + blank;
        check(sameReading(kestravo::readNumberEntry(before), reading),
              "a blank before the entry changes nothing", [&] {
                  return std::string(quoted(entry) + " gives " + describe(reading) + ", with the blank " +
                                     describe(kestravo::readNumberEntry(before)));
              });
        check(sameReading(kestravo::readNumberEntry(after), reading),
              "a blank after the entry changes nothing", [&] {
                  return std::string(quoted(entry) + " gives " + describe(reading) + ", with the blank " +
                                     describe(kestravo::readNumberEntry(after)));
              });
    }
    const NumberReading trailed = kestravo::readNumberEntry(std::string(entry) + "x");
    const auto expectTrailed = reading.outcome == NumberReading::Outcome::TypeMismatch
                                   ? NumberReading::Outcome::TypeMismatch
                                   : NumberReading::Outcome::Redo;
    check(trailed.outcome == expectTrailed, "text after a number refuses it before its value is judged", [&] {
        return std::string(quoted(entry) + " gives " + describe(reading) + ", followed by x " +
                           describe(trailed));
    });
    if (const auto decimal = plainDecimal(entry)) {
        const double wide = std::strtod(decimal->c_str(), nullptr);
        const float expected = float(wide);
        if (std::isinf(expected)) {
            check(reading.outcome == NumberReading::Outcome::Overflow,
                  "a decimal beyond single precision is refused with Overflow",
                  [&] { return std::string(quoted(entry) + " gives " + describe(reading)); });
        } else {
            // A zero is always +0: the sign of a zero is not kept.
            const NumberReading want{NumberReading::Outcome::Value, expected == 0.0f ? 0.0f : expected};
            check(sameReading(reading, want), "a decimal is rounded to double, then to single", [&] {
                return std::string(quoted(entry) + " gives " + describe(reading) + ", expected " +
                                   describe(want));
            });
        }
    }
}

void checkTextEntry(std::string_view entry) {
    const kestravo::TextReading reading = kestravo::readTextEntry(entry);
    for (const char* blank : {" ", "\t"}) {
        const kestravo::TextReading shifted =
            kestravo::readTextEntry(std::string(blank) + std::string(entry));
        check(shifted.accepted == reading.accepted && (!reading.accepted || shifted.value == reading.value),
              "a blank before a text entry changes nothing", [&] { return std::string(quoted(entry)); });
    }
    if (reading.accepted && reading.value.find('"') == std::string::npos) {
        const kestravo::TextReading inQuotes = kestravo::readTextEntry("\"" + reading.value + "\"");
        check(inQuotes.accepted && inQuotes.value == reading.value,
              "an accepted text reads back the same in quotes",
              [&] { return std::string(quoted(entry) + " gives " + quoted(reading.value)); });
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view entry(reinterpret_cast<const char*>(data), size);
    checkNumberEntry(entry);
    checkTextEntry(entry);
    return 0;
}
