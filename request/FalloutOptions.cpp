/*
 * Turns the texts of the fallout options, and of a scenario record's keys laid over them, into one
 * FalloutRequest in the laws' units, or into one error line. readFalloutOptions hands the texts to
 * requestOf, which has a reader judge each value in turn; the first bad one throws a Bad, caught
 * in readFalloutOptions and returned as text. So the order of the readings decides which of
 * several errors is reported. Values that come in pairs pass through halvesOf when a record gives
 * a half, and each half remembers its key so that a refusal names the right source.
 */
#include "request/FalloutOptions.h"

#include "request/ScenarioFields.h"

#include <charconv>
#include <cmath>

namespace kestravo {

namespace {

// A bad value: the line names the option, the value and what is accepted.
struct Bad {
    // The whole message, ready to be returned. A Bad is thrown by the readers below and does not
    // leave readFalloutOptions.
    std::string line;
};

// Builds the error without throwing it: callers write "throw bad(...)", which lets the compiler
// see that the path ends there.
Bad bad(std::string_view option, std::string_view text, std::string_view wanted) {
    return {std::string(option) + " " + quotedValue(text) + ": " + std::string(wanted)};
}

// Trims spaces and tabs alone. The result is a view into the same characters, so it lives no
// longer than the text it was cut from.
std::string_view withoutBlanks(std::string_view text) {
    const std::size_t from = text.find_first_not_of(" \t");
    // Text that is empty or all blanks has no first character to cut from; without this return,
    // substr would be given npos and throw std::out_of_range.
    if (from == std::string_view::npos) return {};
    return text.substr(from, text.find_last_not_of(" \t") - from + 1);
}

// A finite decimal number ("12", "0.5", "+1e3"), blanks allowed around it.
std::optional<double> decimal(std::string_view text) {
    std::string_view digits = withoutBlanks(text);
    // std::from_chars does not accept a leading plus sign, so it is dropped here.
    if (digits.starts_with('+')) digits.remove_prefix(1);
    double value = 0;
    // from_chars ignores the locale, so the decimal mark is a point on any system. That matters
    // here, where a comma separates two values.
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The end must be reached, or "12x" would pass as 12. The finite test is needed because
    // from_chars itself accepts "inf" and "nan"; a number too large for a double, such as 1e999,
    // comes back as an error instead.
    if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size() ||
        !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The two parts of "A,B", or of "A" alone when the second may be left out.
struct Parts {
    // Views into the text that was split, not copies. They are not trimmed and may be empty: ",5"
    // gives an empty first part and "5".
    std::string_view first, second;
    // Tells "3" (false) from "3," (true with an empty second part), which the second view alone
    // could not.
    bool two = false;
};
// Splits at the one comma. None means that a needed comma is missing or that there is more than
// one; whether the parts are numbers is left to the caller.
std::optional<Parts> parts(std::string_view text, bool secondOptional) {
    const std::size_t comma = text.find(',');
    if (comma == std::string_view::npos) {
        if (!secondOptional) return std::nullopt;
        return Parts{text, {}, false};
    }
    if (text.find(',', comma + 1) != std::string_view::npos) return std::nullopt;
    return Parts{text.substr(0, comma), text.substr(comma + 1), true};
}

// The limits in these texts are written by hand, while the tests use fallout::checkTime,
// fallout::kLatestHours and fallout::validFraction. A change to a limit there must be repeated
// here.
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

// The names are gathered from fallout::kShelters at each call, so a shelter added to that table
// appears in the message by itself.
std::string shelterWanted() {
    std::string names;
    for (const fallout::Shelter& s : fallout::kShelters)
        names += (names.empty() ? "" : ", ") + std::string(s.name);
    return "a protection factor of 1 or more, or one of " + names + " wanted";
}

// A stay's end: hours, or "inf" for none.
std::optional<double> stayEndOf(std::string_view text) {
    // The one way to an endless stay: decimal refuses infinities, and the match is exact, so "INF"
    // is refused as a bad number.
    if (withoutBlanks(text) == "inf") return INFINITY;
    return decimal(text);
}
// Infinity is let through before checkTime is asked, since it means no end and not a time to
// compute at.
bool validStayEnd(double end) { return std::isinf(end) || fallout::checkTime(end) == fallout::Refusal::None; }

// A finite decimal given in `units`, in the laws' own: in extended
// precision when it is converted (catalogue::inLawUnits), as it is read
// otherwise.
std::optional<double> lawDecimal(std::string_view text, catalogue::Quantity quantity, Units units) {
    // Read as a double first, which settles whether the text is acceptable at all. The second
    // reading below can then skip the checks.
    const std::optional<double> value = decimal(text);
    // With a factor of 1 nothing is converted, and the double is returned exactly as decimal read
    // it.
    if (!value || catalogue::factor(quantity, units) == 1) return value;
    std::string_view digits = withoutBlanks(text);
    if (digits.starts_with('+')) digits.remove_prefix(1);
    // The text is read again rather than the double widened: the double has already been rounded,
    // and converting it would round a second time.
    long double given = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), given);
    return catalogue::inLawUnits(given, quantity, units);
}

// The name a value is refused under: the record's key it was given under,
// or else its option.
std::string_view nameOf(std::string_view key, std::string_view option) { return key.empty() ? option : key; }

// An option not given counts as the full fraction, 1. A text that is given but blank is not the
// same thing: decimal finds no number in it and it is refused.
double fraction(std::string_view name, const std::optional<std::string>& text) {
    if (!text) return 1;
    const std::optional<double> value = decimal(*text);
    if (!value || !fallout::validFraction(*value)) throw bad(name, *text, kFractionWanted);
    return *value;
}

// Judges --stay as a whole, when no record gives a half of it; a fault in either part refuses the
// full text.
FalloutRequest::Stay stayOf(std::string_view text) {
    const std::optional<Parts> p = parts(text, false);
    if (!p) throw bad("--stay", text, kStayWanted);
    const std::optional<double> start = decimal(p->first);
    const std::optional<double> end = stayEndOf(p->second);
    // The missing values are tested first, so the dereferences after them are sound. The start is
    // not put through checkTime, because 0 is a valid start. "0,inf" passes: 0 is below infinity
    // and validStayEnd accepts it; "5,5" fails, as the start must be strictly before the end.
    if (!start || !end || !(*start >= 0) || !(*start < *end) || *start > fallout::kLatestHours ||
        !validStayEnd(*end))
        throw bad("--stay", text, kStayWanted);
    return {*start, *end};
}

// One half of an option's "A,B" or a record's key for it: its text, and
// the key it was given under ("" for the option's half).
struct Half {
    // An empty key marks a half that came from the option or the fallback. The refusals below rely
    // on it to choose between naming the option and naming a key.
    std::string_view text, key;
};
// The halves of a value given as an option "A,B" and as a record's keys,
// each of the record's over the option's; a half neither gives is
// `fallback` (none when null).
std::pair<std::optional<Half>, std::optional<Half>> halvesOf(const std::optional<std::string>& option,
                                                             const std::optional<std::string>& first,
                                                             std::string_view firstKey,
                                                             const std::optional<std::string>& second,
                                                             std::string_view secondKey,
                                                             const char* fallback = nullptr) {
    // For example, the option "1,2" with a record's first half "5" gives "5" under its key and "2"
    // without one.
    std::optional<Half> a, b;
    if (option) {
        // An option that cannot be split adds neither half. Having a fallback is also what makes
        // the second part optional.
        if (const std::optional<Parts> p = parts(*option, fallback != nullptr)) {
            a = Half{p->first, {}};
            if (p->two) b = Half{p->second, {}};
        }
    }
    if (first) a = Half{*first, firstKey};
    if (second) b = Half{*second, secondKey};
    // A blank half counts as not given. This must come before the fallback is applied: a blank
    // point_crosswind then becomes "0" instead of being refused as a bad number.
    if (b && withoutBlanks(b->text).empty()) b.reset();
    if (!b && fallback != nullptr) b = Half{fallback, {}};
    if (a && withoutBlanks(a->text).empty()) a.reset();
    return {a, b};
}

// These two leave out the closing "wanted", which refuse adds, so that the other half's value can
// be put in before it.
constexpr std::string_view kStayStartWanted = "hours from 0 to 5000 before the stay's end";
constexpr std::string_view kStayEndWanted = "hours from 0.5 to 5000 or inf after the stay's start";

// The stay of --stay, or of a record's stay_start_h and stay_end_h over it:
// a record's half is refused under its key, with the other half's value
// when the two are in the wrong order.
std::optional<FalloutRequest::Stay> stayOf(const FalloutOptionTexts& texts, const FalloutKeys& keys) {
    // Without a record's half the option is judged alone, under its own name. As soon as one half
    // comes from a record, the two are merged and judged one by one below.
    if (!texts.stayStart && !texts.stayEnd) {
        if (!texts.stay) return std::nullopt;
        return stayOf(*texts.stay);
    }
    const auto [start, end] =
        halvesOf(texts.stay, texts.stayStart, keys.stayStart, texts.stayEnd, keys.stayEnd);
    if (!start || !end)
        throw Bad{std::string(nameOf(keys.stayStart, "stay_start_h")) + " and " +
                  std::string(nameOf(keys.stayEnd, "stay_end_h")) + " go together (or with --stay)"};
    // An option's half was judged with the option, before any record.
    const auto refuse = [&texts](const Half& half, std::string_view key, std::string_view wanted) {
        // A half taken from --stay is refused with the option's whole text, since that is what was
        // typed.
        if (half.key.empty() && texts.stay) return bad("--stay", *texts.stay, kStayWanted);
        return bad(nameOf(half.key, key), half.text, std::string(wanted) + " wanted");
    };
    // Each half is checked by itself before the two are compared, so a message about their order
    // is given only for two valid values.
    const std::optional<double> from = decimal(start->text);
    if (!from || !(*from >= 0) || *from > fallout::kLatestHours)
        throw refuse(*start, "stay_start_h", kStayStartWanted);
    const std::optional<double> to = stayEndOf(end->text);
    if (!to || !validStayEnd(*to)) throw refuse(*end, "stay_end_h", kStayEndWanted);
    // The end is blamed when it has a key, else the start. With a record's start of 10 and end of
    // 4, the end is refused, and the message carries the start's 10 as the value it must come
    // after.
    if (!(*from < *to)) {
        if (!end->key.empty())
            throw refuse(*end, "stay_end_h",
                         std::string(kStayEndWanted) + ", " + escapedText(withoutBlanks(start->text)) + ",");
        throw refuse(*start, "stay_start_h",
                     std::string(kStayStartWanted) + ", " + escapedText(withoutBlanks(end->text)) + ",");
    }
    return FalloutRequest::Stay{*from, *to};
}

// Tries the text as a shelter's name first, then as a protection factor. The request is changed
// only once the text has been accepted.
void readShelter(std::string_view name, std::string_view text, FalloutRequest& request) {
    const std::string_view given = withoutBlanks(text);
    if (const auto named = fallout::shelterNamed(given)) {
        request.shelter = named;
        request.shelterName = std::string(named->name);
        return;
    }
    // "PF 40", as the reports name such a shelter, is read back as 40.
    std::string_view factor = withoutBlanks(text);
    if (factor.starts_with("PF ") || factor.starts_with("pf ")) factor.remove_prefix(3);
    const std::optional<double> pf = decimal(factor);
    if (!pf || !(*pf >= 1)) throw bad(name, text, shelterWanted());
    // A protection factor divides the dose, so its reciprocal is stored, the same in both places:
    // "PF 40" gives 1 / 40 = 0.025. The shelter's own name stays empty; the name to show is in
    // shelterName.
    request.shelter = fallout::Shelter{"", 1 / *pf, 1 / *pf};
    // The name keeps the digits as given, so "40.0" is shown as "PF 40.0".
    request.shelterName = "PF " + std::string(withoutBlanks(factor));
}

plume::PlumePoint pointOf(std::string_view text, const FalloutUnits& units) {
    const std::optional<Parts> p = parts(text, true);
    using catalogue::Quantity;
    const std::optional<double> down =
        p ? lawDecimal(p->first, Quantity::Length, units.downwind) : std::nullopt;
    // A crosswind part left out means 0. A text that could not be split also gives 0 here, but it
    // has no downwind value and is refused just below.
    const std::optional<double> cross =
        p && p->two ? lawDecimal(p->second, Quantity::Length, units.crosswind) : std::optional<double>(0.0);
    // The two halves may have different units, so the message names those of the half that failed,
    // the downwind one first.
    if (!down || !cross)
        throw bad("--point", text,
                  "DOWN[,CROSS] " + std::string(lengthWord(down ? units.crosswind : units.downwind)) +
                      " wanted, any numbers");
    return {*down, *cross};
}

// The point of --point, or of a record's point_downwind and point_crosswind
// keys over it, each half in its own units.
std::optional<plume::PlumePoint> pointOf(const FalloutOptionTexts& texts, const FalloutUnits& units,
                                         const FalloutKeys& keys) {
    if (!texts.pointDown && !texts.pointCross) {
        if (!texts.point) return std::nullopt;
        return pointOf(*texts.point, units);
    }
    // The "0" makes the crosswind half optional, as it is in --point. The downwind half has no
    // such default and is asked for next.
    const auto [down, cross] =
        halvesOf(texts.point, texts.pointDown, keys.pointDown, texts.pointCross, keys.pointCross, "0");
    if (!down)
        throw Bad{std::string(nameOf(keys.pointCross, "point_crosswind")) + " needs " +
                  std::string(catalogue::inputKey(catalogue::Figure::PointDownwind, units.crosswind)) +
                  " (or --point)"};
    // Reads one half in its own units. A half from --point is refused with the option's whole
    // text, one from a record under its key.
    const auto read = [&](const Half& half, catalogue::Units in) {
        const std::optional<double> value = lawDecimal(half.text, catalogue::Quantity::Length, in);
        if (value) return *value;
        if (half.key.empty() && texts.point)
            throw bad("--point", *texts.point,
                      "DOWN[,CROSS] " + std::string(lengthWord(in)) + " wanted, any numbers");
        throw bad(nameOf(half.key, "point"), half.text,
                  "a distance in " + std::string(lengthWord(in)) + " wanted, any number");
    };
    // Read before the crosswind half, so that with two bad halves the downwind one is reported.
    const double downMiles = read(*down, units.downwind);
    return plume::PlumePoint{downMiles, read(*cross, units.crosswind)};
}

constexpr std::string_view kPointAtWanted =
    "LAT,LON wanted, latitude from -90 to 90, longitude from -180 to 180";

// The text gives latitude first but LonLat holds longitude first, so the two change places: "48,2"
// becomes {2, 48}.
plume::LonLat pointAtOf(std::string_view text) {
    const std::optional<Parts> p = parts(text, false);
    const std::optional<double> lat = p ? decimal(p->first) : std::nullopt;
    const std::optional<double> lon = p ? decimal(p->second) : std::nullopt;
    // Both bounds are included: 90 and -180 are accepted.
    if (!lat || !lon || std::fabs(*lat) > 90 || std::fabs(*lon) > 180)
        throw bad("--point-at", text, kPointAtWanted);
    return {*lon, *lat};
}

// The place of --point-at, or of a record's point_lat and point_lon over it.
std::optional<plume::LonLat> pointAtOf(const FalloutOptionTexts& texts, const FalloutKeys& keys) {
    if (!texts.pointLat && !texts.pointLon) {
        if (!texts.pointAt) return std::nullopt;
        return pointAtOf(*texts.pointAt);
    }
    const auto [lat, lon] =
        halvesOf(texts.pointAt, texts.pointLat, keys.pointLat, texts.pointLon, keys.pointLon);
    // Unlike a point's crosswind half, neither coordinate has a default: half a place is refused.
    if (!lat || !lon)
        throw Bad{std::string(nameOf(keys.pointLat, "point_lat")) + " and " +
                  std::string(nameOf(keys.pointLon, "point_lon")) + " go together (or with --point-at)"};
    const auto read = [&](const Half& half, double bound, std::string_view wanted) {
        const std::optional<double> value = decimal(half.text);
        if (value && std::fabs(*value) <= bound) return *value;
        if (half.key.empty() && texts.pointAt) throw bad("--point-at", *texts.pointAt, kPointAtWanted);
        throw bad(nameOf(half.key, "point_at"), half.text, wanted);
    };
    // Kept in a variable so that the latitude is judged first; inside the braces the longitude
    // would be read before it.
    const double latitude = read(*lat, 90, "a latitude from -90 to 90 wanted");
    return plume::LonLat{read(*lon, 180, "a longitude from -180 to 180 wanted"), latitude};
}

// What an option that takes a value above 0 wants, in the units given.
std::string positiveWanted(Figure figure, Units units) {
    // The default stands for Figure::StayFor, the remaining figure that positive is called with.
    // Another figure needs a case of its own, or its message would speak of hours.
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
double positive(std::string_view name, const std::string& text, Figure figure, Units units) {
    // The catalogue's row tells which quantity the figure is, and so which conversion applies; the
    // result is in the laws' units.
    const std::optional<double> value = lawDecimal(text, catalogue::row(figure).quantity, units);
    if (!value || !(*value > 0)) throw bad(name, text, positiveWanted(figure, units));
    return *value;
}

// Reads the values in a fixed order and throws Bad at the first that fails. Rules that join two
// values are tested after the values themselves, so a malformed number is reported before a
// missing companion.
FalloutRequest requestOf(const FalloutOptionTexts& texts, const std::optional<GroundZero>& groundZero,
                         const FalloutUnits& units, const FalloutKeys& keys) {
    FalloutRequest request;
    // True as soon as one text is present, even if its value equals the default, as with --fission
    // 1. A new text must be added to this list too.
    request.given = texts.time || texts.stay || texts.doseLimit || texts.fission || texts.terrain ||
                    texts.shelter || texts.point || texts.pointAt || texts.stayFor || texts.rateBelow ||
                    texts.stayStart || texts.stayEnd || texts.pointDown || texts.pointCross ||
                    texts.pointLat || texts.pointLon;
    request.fissionFraction = fraction(nameOf(keys.fission, "--fission"), texts.fission);
    request.terrainFactor = fraction(nameOf(keys.terrain, "--terrain"), texts.terrain);
    if (texts.time) {
        const std::optional<double> hours = decimal(*texts.time);
        if (!hours || fallout::checkTime(*hours) != fallout::Refusal::None)
            throw bad(nameOf(keys.time, "--time"), *texts.time, kTimeWanted);
        request.timeHours = hours;
    }
    request.stay = stayOf(texts, keys);
    if (texts.doseLimit)
        request.doseLimitR = positive(nameOf(keys.doseLimit, "--dose-limit"), *texts.doseLimit,
                                      Figure::DoseLimit, units.doseLimit);
    if (texts.stayFor) {
        // The units are left at their default, since a stay is given in hours whatever the units
        // of dose and length.
        request.stayForHours =
            positive(nameOf(keys.stayFor, "--stay-for"), *texts.stayFor, Figure::StayFor, {});
        // The length of a stay means nothing here without the dose it may receive, and that dose
        // may come from the option or from the record.
        if (!texts.doseLimit) {
            if (keys.stayFor.empty())
                throw Bad{"--stay-for needs --dose-limit: the dose the stay may receive"};
            throw Bad{std::string(keys.stayFor) + " needs " +
                      std::string(catalogue::inputKey(Figure::DoseLimit, units.doseLimit)) +
                      " (or --dose-limit): the dose the stay may receive"};
        }
    }
    if (texts.rateBelow)
        request.rateBelowRPerHr = positive(nameOf(keys.rateBelow, "--rate-below"), *texts.rateBelow,
                                           Figure::RateBelow, units.rateBelow);
    if (texts.shelter) readShelter(nameOf(keys.shelter, "--shelter"), *texts.shelter, request);
    // Both ways of placing the point are read before they are compared, so a bad value in either
    // is reported ahead of the clash.
    const std::optional<plume::PlumePoint> point = pointOf(texts, units, keys);
    const std::optional<plume::LonLat> at = pointAtOf(texts, keys);
    // The inner call picks the first key the record gave, downwind before crosswind; the outer one
    // falls back to the option's name when there is none.
    const std::string_view pointName = nameOf(nameOf(keys.pointDown, keys.pointCross), "--point");
    const std::string_view atName = nameOf(nameOf(keys.pointLat, keys.pointLon), "--point-at");
    // The clash is refused across sources too: --point on the command line and a record's
    // point_lat and point_lon cannot both stand.
    if (point && at)
        throw Bad{std::string(pointName) + " and " + std::string(atName) + " both place the point: give one"};
    if (point) request.point = FalloutRequest::Point{*point, std::nullopt};
    if (at) {
        // A latitude and longitude become distances along and across the wind only relative to
        // ground zero, so the conversion below cannot do without it.
        if (!groundZero) {
            // atName is the option's name just when the record gave neither key, so this
            // comparison tells the two sources apart.
            if (atName == "--point-at") throw Bad{"--point-at needs ground zero: --at LAT,LON"};
            throw Bad{std::string(nameOf(keys.pointLat, "point_lat")) + " and " +
                      std::string(nameOf(keys.pointLon, "point_lon")) +
                      " need ground zero: lat and lon (or --at)"};
        }
        // Keeps the place as given beside the plume point computed from it; a point given by
        // distances has no such place.
        request.point = FalloutRequest::Point{plume::plumePointOf(*groundZero, *at), *at};
    }
    return request;
}

}  // namespace

// Sorts one parsed option into its field. The value must not be null, as a std::string is built
// from it. The halves of a record have no option number and are not filled here.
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
        // Nothing has been changed at this point, so the option can still be tried elsewhere.
        return false;
    }
    *slot = std::string(value);
    return true;
}

// Returns the slot itself, so a key can be stored through the pointer, which is good only while
// this object lives. The slots are views: the key's characters must outlive the reading. A field
// added to FalloutKeys needs its case here to be reachable.
std::string_view* FalloutKeys::of(Figure figure) {
    switch (figure) {
    case Figure::Time:
        return &time;
    case Figure::StayStart:
        return &stayStart;
    case Figure::StayEnd:
        return &stayEnd;
    case Figure::DoseLimit:
        return &doseLimit;
    case Figure::StayFor:
        return &stayFor;
    case Figure::RateBelow:
        return &rateBelow;
    case Figure::FissionFraction:
        return &fission;
    case Figure::TerrainFactor:
        return &terrain;
    case Figure::Shelter:
        return &shelter;
    case Figure::PointDownwind:
        return &pointDown;
    case Figure::PointCrosswind:
        return &pointCross;
    case Figure::PointLat:
        return &pointLat;
    case Figure::PointLon:
        return &pointLon;
    default:
        return nullptr;
    }
}

std::variant<FalloutRequest, std::string> readFalloutOptions(const FalloutOptionTexts& texts,
                                                             const std::optional<GroundZero>& groundZero,
                                                             const FalloutUnits& units,
                                                             const FalloutKeys& keys) {
    // Only Bad is turned into a line; another exception, such as std::bad_alloc, passes through to
    // the caller.
    try {
        return requestOf(texts, groundZero, units, keys);
    } catch (const Bad& error) {
        // The string alternative of the result always means a refusal, and no partly filled
        // request comes with it.
        return error.line;
    }
}

}  // namespace kestravo
