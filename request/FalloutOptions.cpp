#include "request/FalloutOptions.h"

#include "request/ScenarioFields.h"

#include <charconv>
#include <cmath>

namespace kestravo {

namespace {

// A bad value: the line names the option, the value and what is accepted.
struct Bad {
    std::string line;
};

Bad bad(std::string_view option, std::string_view text, std::string_view wanted) {
    return {std::string(option) + " " + quotedValue(text) + ": " + std::string(wanted)};
}

std::string_view withoutBlanks(std::string_view text) {
    const std::size_t from = text.find_first_not_of(" \t");
    if (from == std::string_view::npos) return {};
    return text.substr(from, text.find_last_not_of(" \t") - from + 1);
}

// A finite decimal number ("12", "0.5", "+1e3"), blanks allowed around it.
std::optional<double> decimal(std::string_view text) {
    std::string_view digits = withoutBlanks(text);
    if (digits.starts_with('+')) digits.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size() ||
        !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The two parts of "A,B", or of "A" alone when the second may be left out.
struct Parts {
    std::string_view first, second;
    bool two = false;
};
std::optional<Parts> parts(std::string_view text, bool secondOptional) {
    const std::size_t comma = text.find(',');
    if (comma == std::string_view::npos) {
        if (!secondOptional) return std::nullopt;
        return Parts{text, {}, false};
    }
    if (text.find(',', comma + 1) != std::string_view::npos) return std::nullopt;
    return Parts{text.substr(0, comma), text.substr(comma + 1), true};
}

constexpr std::string_view kTimeWanted = "hours after the burst from 0.5 to 5000 wanted";
constexpr std::string_view kStayWanted =
    "START,END hours wanted, 0 <= START < END, START up to 5000, END from 0.5 to 5000 or inf";
constexpr std::string_view kFractionWanted = "a fraction above 0 and at most 1 wanted";

using catalogue::Figure;
using catalogue::Units;

// The units as the messages say them: "miles" or "km", "rad" or "Gy",
// "R/HR" or "Gy/h".
std::string_view lengthWord(Units units) { return catalogue::unitSuffix(catalogue::Quantity::Length, units); }
std::string_view doseWord(Units units) { return catalogue::unitText(catalogue::Quantity::Dose, units); }
std::string_view rateWord(Units units) { return catalogue::unitText(catalogue::Quantity::Rate, units); }

std::string shelterWanted() {
    std::string names;
    for (const fallout::Shelter& s : fallout::kShelters)
        names += (names.empty() ? "" : ", ") + std::string(s.name);
    return "a protection factor of 1 or more, or one of " + names + " wanted";
}

// A stay's end: hours, or "inf" for none.
std::optional<double> stayEndOf(std::string_view text) {
    if (withoutBlanks(text) == "inf") return INFINITY;
    return decimal(text);
}
bool validStayEnd(double end) { return std::isinf(end) || fallout::checkTime(end) == fallout::Refusal::None; }

// A finite decimal given in `units`, in the laws' own: in extended
// precision when it is converted (catalogue::inLawUnits), as it is read
// otherwise.
std::optional<double> lawDecimal(std::string_view text, catalogue::Quantity quantity, Units units) {
    const std::optional<double> value = decimal(text);
    if (!value || catalogue::factor(quantity, units) == 1) return value;
    std::string_view digits = withoutBlanks(text);
    if (digits.starts_with('+')) digits.remove_prefix(1);
    long double given = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), given);
    return catalogue::inLawUnits(given, quantity, units);
}

double fraction(std::string_view option, const std::optional<std::string>& text) {
    if (!text) return 1;
    const std::optional<double> value = decimal(*text);
    if (!value || !fallout::validFraction(*value)) throw bad(option, *text, kFractionWanted);
    return *value;
}

FalloutRequest::Stay stayOf(std::string_view text) {
    const std::optional<Parts> p = parts(text, false);
    if (!p) throw bad("--stay", text, kStayWanted);
    const std::optional<double> start = decimal(p->first);
    const std::optional<double> end = stayEndOf(p->second);
    if (!start || !end || !(*start >= 0) || !(*start < *end) || *start > fallout::kLatestHours ||
        !validStayEnd(*end))
        throw bad("--stay", text, kStayWanted);
    return {*start, *end};
}

void readShelter(std::string_view text, FalloutRequest& request) {
    const std::string_view name = withoutBlanks(text);
    if (const auto named = fallout::shelterNamed(name)) {
        request.shelter = named;
        request.shelterName = std::string(named->name);
        return;
    }
    // "PF 40", as the reports name such a shelter, is read back as 40.
    std::string_view factor = withoutBlanks(text);
    if (factor.starts_with("PF ") || factor.starts_with("pf ")) factor.remove_prefix(3);
    const std::optional<double> pf = decimal(factor);
    if (!pf || !(*pf >= 1)) throw bad("--shelter", text, shelterWanted());
    request.shelter = fallout::Shelter{"", 1 / *pf, 1 / *pf};
    request.shelterName = "PF " + std::string(withoutBlanks(factor));
}

plume::PlumePoint pointOf(std::string_view text, const FalloutUnits& units) {
    const std::optional<Parts> p = parts(text, true);
    using catalogue::Quantity;
    const std::optional<double> down =
        p ? lawDecimal(p->first, Quantity::Length, units.downwind) : std::nullopt;
    const std::optional<double> cross =
        p && p->two ? lawDecimal(p->second, Quantity::Length, units.crosswind) : std::optional<double>(0.0);
    // In the unit of the half refused (a record's half may be in km, the
    // command line's other half in miles).
    if (!down || !cross)
        throw bad("--point", text,
                  "DOWN[,CROSS] " + std::string(lengthWord(down ? units.crosswind : units.downwind)) +
                      " wanted, any numbers");
    return {*down, *cross};
}

plume::LonLat pointAtOf(std::string_view text) {
    const std::optional<Parts> p = parts(text, false);
    const std::optional<double> lat = p ? decimal(p->first) : std::nullopt;
    const std::optional<double> lon = p ? decimal(p->second) : std::nullopt;
    if (!lat || !lon || std::fabs(*lat) > 90 || std::fabs(*lon) > 180)
        throw bad("--point-at", text, "LAT,LON wanted, latitude from -90 to 90, longitude from -180 to 180");
    return {*lon, *lat};
}

// What an option that takes a value above 0 wants, in the units given.
std::string positiveWanted(Figure figure, Units units) {
    switch (figure) {
    case Figure::DoseLimit:
        return "a dose in " + std::string(doseWord(units)) + " above 0 wanted";
    case Figure::RateBelow:
        return "a rate in " + std::string(rateWord(units)) + " above 0 wanted";
    default:
        return "a stay in hours above 0 wanted";
    }
}

// A value above 0 of one of the options that take one, in the laws' units.
double positive(std::string_view option, const std::string& text, Figure figure, Units units) {
    const std::optional<double> value = lawDecimal(text, catalogue::row(figure).quantity, units);
    if (!value || !(*value > 0)) throw bad(option, text, positiveWanted(figure, units));
    return *value;
}

FalloutRequest requestOf(const FalloutOptionTexts& texts, const std::optional<GroundZero>& groundZero,
                         const FalloutUnits& units) {
    FalloutRequest request;
    request.given = texts.time || texts.stay || texts.doseLimit || texts.fission || texts.terrain ||
                    texts.shelter || texts.point || texts.pointAt || texts.stayFor || texts.rateBelow;
    request.fissionFraction = fraction("--fission", texts.fission);
    request.terrainFactor = fraction("--terrain", texts.terrain);
    if (texts.time) {
        const std::optional<double> hours = decimal(*texts.time);
        if (!hours || fallout::checkTime(*hours) != fallout::Refusal::None)
            throw bad("--time", *texts.time, kTimeWanted);
        request.timeHours = hours;
    }
    if (texts.stay) request.stay = stayOf(*texts.stay);
    if (texts.doseLimit)
        request.doseLimitR = positive("--dose-limit", *texts.doseLimit, Figure::DoseLimit, units.doseLimit);
    if (texts.stayFor) {
        request.stayForHours = positive("--stay-for", *texts.stayFor, Figure::StayFor, {});
        if (!texts.doseLimit) throw Bad{"--stay-for needs --dose-limit: the dose the stay may receive"};
    }
    if (texts.rateBelow)
        request.rateBelowRPerHr =
            positive("--rate-below", *texts.rateBelow, Figure::RateBelow, units.rateBelow);
    if (texts.shelter) readShelter(*texts.shelter, request);
    if (texts.point && texts.pointAt) throw Bad{"--point and --point-at both place the point: give one"};
    if (texts.point) request.point = FalloutRequest::Point{pointOf(*texts.point, units), std::nullopt};
    if (texts.pointAt) {
        const plume::LonLat at = pointAtOf(*texts.pointAt);
        if (!groundZero) throw Bad{"--point-at needs ground zero: --at LAT,LON"};
        request.point = FalloutRequest::Point{plume::plumePointOf(*groundZero, at), at};
    }
    return request;
}

}  // namespace

bool FalloutOptionTexts::keep(int option, const char* value) {
    std::optional<std::string>* slot = nullptr;
    switch (option) {
    case kTimeOption:
        slot = &time;
        break;
    case kStayOption:
        slot = &stay;
        break;
    case kDoseLimitOption:
        slot = &doseLimit;
        break;
    case kFissionOption:
        slot = &fission;
        break;
    case kTerrainOption:
        slot = &terrain;
        break;
    case kShelterOption:
        slot = &shelter;
        break;
    case kPointOption:
        slot = &point;
        break;
    case kPointAtOption:
        slot = &pointAt;
        break;
    case kStayForOption:
        slot = &stayFor;
        break;
    case kRateBelowOption:
        slot = &rateBelow;
        break;
    default:
        return false;
    }
    *slot = std::string(value);
    return true;
}

std::variant<FalloutRequest, std::string> readFalloutOptions(const FalloutOptionTexts& texts,
                                                             const std::optional<GroundZero>& groundZero,
                                                             const FalloutUnits& units) {
    try {
        return requestOf(texts, groundZero, units);
    } catch (const Bad& error) {
        return error.line;
    }
}

}  // namespace kestravo
