#include "formats/FalloutReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "formats/Json.h"
#include "plume/Layout.h"

namespace kestravo {

namespace {

using fallout_figures::Member;
using fallout_figures::Number;
using fallout_figures::Pair;

using catalogue::Figure;

// A figure's value as a member; its precision is its figure's.
Member numberMember(Figure figure, Number value, bool extrapolated = false) {
    return {figure, value, extrapolated};
}

Member pairMember(Figure figure, const answer::ExitPair& exits) {
    return {figure, Pair{exits[0].hours, exits[1].hours}, answer::extrapolated(exits)};
}

// A latest exit, and after it whether it lies past the laws' 5000 hours:
// "stay_limit_h" is followed by "stay_limit_extrapolated", true when the
// exit (either end, for a pair) is the decay law carried past its range.
void pushExit(std::vector<Member>& members, Member exit, Figure mark) {
    const bool extrapolated = exit.extrapolated;
    members.push_back(exit);
    members.push_back({mark, extrapolated});
}

void tipMembers(const FalloutRequest& request, const TipAnswer& tip, std::vector<Member>& m) {
    const answer::PlaceFigures& bare = tip.bare;
    m.push_back(numberMember(Figure::TipArrival, tip.arrivalH));
    if (request.timeHours) m.push_back(numberMember(Figure::TipRateAtTime, bare.rateAtTime[0]));
    if (request.stay) {
        m.push_back(numberMember(Figure::TipStayStart, bare.stayStartH));
        m.push_back(numberMember(Figure::TipStayDose, bare.stayDose[0]));
    }
    if (request.doseLimitR)
        pushExit(m,
                 numberMember(Figure::TipStayLimit, bare.stayLimit[0].hours, bare.stayLimit[0].extrapolated),
                 Figure::TipStayLimitExtrapolated);
    if (request.shelter) {
        const answer::PlaceFigures& in = tip.sheltered;
        if (request.stay) m.push_back({Figure::TipStayDoseSheltered, in.stayDose});
        if (request.doseLimitR)
            pushExit(m, pairMember(Figure::TipStayLimitSheltered, in.stayLimit),
                     Figure::TipStayLimitShelteredExtrapolated);
    }
}

void pointMembers(const FalloutRequest& request, const PointAnswer& a, std::vector<Member>& m) {
    const plume::PlumePoint& p = a.place;
    m.push_back(numberMember(Figure::PointDownwind, p.downwindMiles));
    m.push_back(numberMember(Figure::PointCrosswind, p.crosswindMiles));
    m.push_back(numberMember(Figure::PointDistance, a.distanceMiles));
    if (a.at) {
        m.push_back(numberMember(Figure::PointLat, a.at->lat));
        m.push_back(numberMember(Figure::PointLon, a.at->lon));
    }
    m.push_back(numberMember(Figure::PointBandLow, a.bandLowRPerHr));
    m.push_back(numberMember(Figure::PointBandHigh, a.bandHighRPerHr));
    m.push_back(numberMember(Figure::PointAxisEstimate, a.axisEstimateRPerHr));
    m.push_back(numberMember(Figure::PointArrival, a.arrivalH));
    if (request.stay) m.push_back(numberMember(Figure::PointStayStart, a.bare.stayStartH));
    const auto addPlace = [&](const answer::PlaceFigures& f, bool sheltered) {
        if (request.timeHours)
            m.push_back(
                {sheltered ? Figure::PointRateAtTimeSheltered : Figure::PointRateAtTime, f.rateAtTime});
        if (request.stay)
            m.push_back({sheltered ? Figure::PointStayDoseSheltered : Figure::PointStayDose, f.stayDose});
        if (request.doseLimitR)
            pushExit(
                m,
                pairMember(sheltered ? Figure::PointStayLimitSheltered : Figure::PointStayLimit, f.stayLimit),
                sheltered ? Figure::PointStayLimitShelteredExtrapolated : Figure::PointStayLimitExtrapolated);
    };
    addPlace(a.bare, false);
    if (request.shelter) addPlace(a.sheltered, true);
}

// ---------------------------------------------------------------------------
// Writing

// A figure's value in the units asked for, converted once from the value
// computed, written as the shortest text of its precision.
void appendNumber(std::string& out, const Number& n, Figure figure, catalogue::Units units) {
    if (!n) {
        out += "null";
        return;
    }
    const catalogue::Row& r = catalogue::row(figure);
    const double value = *n * catalogue::factor(r.quantity, units);
    if (r.precision == catalogue::Precision::Double) {
        json::appendNumber(out, value);
    } else {
        json::appendNumber(out, float(value));
    }
}

void appendJsonValue(std::string& out, const Member& m, JsonMarks marks) {
    if (const auto* n = std::get_if<Number>(&m.value)) return appendNumber(out, *n, m.figure, marks.units);
    if (const auto* p = std::get_if<Pair>(&m.value)) {
        out += '[';
        appendNumber(out, (*p)[0], m.figure, marks.units);
        out += marks.comma;
        appendNumber(out, (*p)[1], m.figure, marks.units);
        out += ']';
        return;
    }
    if (const auto* mark = std::get_if<bool>(&m.value)) {
        out += *mark ? "true" : "false";
        return;
    }
    json::appendString(out, std::get<std::string_view>(m.value));
}

void appendJsonMembers(std::string& out, const std::vector<Member>& members, std::string_view separator,
                       JsonMarks marks) {
    bool first = true;
    for (const Member& m : members) {
        if (!first) out += separator;
        first = false;
        out += jsonKey(m.figure, marks);
        appendJsonValue(out, m, marks);
    }
}

// A CSV cell: a number, or empty for none; a word as it is.
void appendCsvCell(std::string& out, const Number& n, Figure figure, catalogue::Units units) {
    if (n && std::isfinite(*n)) appendNumber(out, n, figure, units);
}

// Each member's columns: a pair as two, `_low` and `_high`, before the
// suffix. Their names to `names` when given, their cells to `cells`.
void csvColumns(const std::vector<Member>& members, std::string_view prefix, std::string_view suffix,
                catalogue::Units units, std::string* names, std::string* cells) {
    const auto name = [&](const Member& m, std::string_view half) {
        if (names) {
            *names += ',';
            *names += prefix;
            *names += catalogue::key(m.figure, units);
            *names += half;
            *names += suffix;
        }
    };
    for (const Member& m : members) {
        if (const auto* n = std::get_if<Number>(&m.value)) {
            name(m, "");
            if (cells) appendCsvCell(*cells += ',', *n, m.figure, units);
        } else if (const auto* p = std::get_if<Pair>(&m.value)) {
            name(m, "_low");
            name(m, "_high");
            if (cells) appendCsvCell(*cells += ',', (*p)[0], m.figure, units);
            if (cells) appendCsvCell(*cells += ',', (*p)[1], m.figure, units);
        } else if (const auto* mark = std::get_if<bool>(&m.value)) {
            name(m, "");
            if (cells) *cells += *mark ? ",true" : ",false";
        } else {
            name(m, "");
            if (cells) (*cells += ',') += std::get<std::string_view>(m.value);
        }
    }
}

void csvAll(const FalloutFigures& f, catalogue::Units units, std::string* names, std::string* cells) {
    static const std::array<std::string, kContourCount> kTipSuffixes = [] {
        std::array<std::string, kContourCount> suffixes;
        for (int i = 0; i < kContourCount; ++i)
            suffixes[std::size_t(i)] = "_" + std::to_string(kContourRates[i]);
        return suffixes;
    }();
    csvColumns(f.top, "", "", units, names, cells);
    csvColumns(f.shelter, "shelter_", "", units, names, cells);
    for (std::size_t i = 0; i < kTipSuffixes.size(); ++i)
        csvColumns(f.tips[i], "", kTipSuffixes[i], units, names, cells);
    csvColumns(f.point, "point_", "", units, names, cells);
}

// ---------------------------------------------------------------------------
// The text page

std::size_t utf8Length(const std::string& text) {
    return std::size_t(std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

constexpr std::string_view kSourcesLine =
    "Sources: The Effects of Nuclear Weapons (1977): arrival §9.91, decay eq. 9.147.1, dose eq. 9.150.1, "
    "latest exit §9.152, from 0.5 to 5000 h (§9.146, §9.150) once the fallout is complete (§9.148); "
    "fission §9.94, terrain §9.95, shelters Table 9.120. Idealized patterns, for overall planning (§9.101); "
    "the t^-1.2 decay is an average, measured exponents ran from -0.9 to -2.0 (§9.151); only a dose-rate "
    "meter tells the real rate.";

struct Column {
    std::string heading, unit;
    // The figures shown at the tips and at the point; none for a column of
    // its own (the H+1 rate, the distance, the point's band).
    std::optional<Figure> tip, point;
    std::string_view none;  // the text for a figure that is null
};

// A figure on the page: three significant digits, whole numbers from 1000
// on, an exponent only below 0.001.
std::string figureText(double v) {
    char text[32];
    const double a = std::fabs(v);
    if (v == 0) return "0";
    std::snprintf(text, sizeof text, a >= 1000 ? "%.0f" : a >= 0.001 ? "%.3g" : "%.2e", v);
    return text;
}

// A value given on the command line, as it was given.
std::string givenText(double v) { return plume::plainNumber(v); }

std::string hoursText(double h) { return givenText(h) + " h"; }

std::string rangeText(const Number& low, const Number& high, std::string_view none) {
    const std::string l = low ? figureText(*low) : std::string(none);
    const std::string h = high ? figureText(*high) : std::string(none);
    return l == h ? l : l + "-" + h;
}

const Member* find(const std::vector<Member>& members, std::optional<Figure> figure) {
    for (const Member& m : members)
        if (m.figure == figure) return &m;
    return nullptr;
}

std::string cellText(const Member* m, std::string_view none, bool& extrapolated) {
    if (m == nullptr) return "";
    std::string text;
    if (const auto* n = std::get_if<Number>(&m->value)) {
        text = *n ? figureText(**n) : std::string(none);
    } else if (const auto* p = std::get_if<Pair>(&m->value)) {
        text = rangeText((*p)[0], (*p)[1], none);
    }
    if (m->extrapolated) {
        extrapolated = true;
        text += "*";
    }
    return text;
}

std::string lowerUnit(const EffectsResult& effects) {
    const bool mega = effects.yieldUnitText.find("MEGA") != std::string::npos;
    return std::string(mega ? "megaton" : "kiloton") + (effects.displayYield == 1.0f ? "" : "s");
}

// The rows in columns two blanks apart, the first to the left, the others to
// the right.
std::string aligned(const std::vector<std::vector<std::string>>& rows) {
    std::vector<std::size_t> widths;
    for (const auto& row : rows) {
        widths.resize(std::max(widths.size(), row.size()));
        for (std::size_t k = 0; k < row.size(); ++k) widths[k] = std::max(widths[k], utf8Length(row[k]));
    }
    std::string out;
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t k = 0; k < row.size(); ++k) {
            const std::string pad(widths[k] - utf8Length(row[k]), ' ');
            line += k == 0 ? row[k] + pad : "  " + pad + row[k];
        }
        out += line.substr(0, line.find_last_not_of(' ') + 1) + "\n";
    }
    return out;
}

}  // namespace

namespace {

// Every figure's key quoted, with the colon after it.
std::vector<std::string> jsonKeys(std::string_view colon, catalogue::Units units) {
    std::vector<std::string> keys;
    for (const catalogue::Row& r : catalogue::rows())
        keys.push_back("\"" + catalogue::key(r.figure, units) + "\"" + std::string(colon));  // plain words
    return keys;
}

// Those of one layout (on one line, or pretty) and units, written when first
// used: every record of a stream names them.
template <std::size_t kIndex>
const std::vector<std::string>& jsonKeysOf() {
    using catalogue::Units;
    static const std::vector<std::string> keys =
        jsonKeys(kIndex % 2 ? ": " : ":", {kIndex / 2 >= 2 ? Units::System::Metric : Units::System::Us,
                                           (kIndex / 2) % 2 ? Units::Dose::Gray : Units::Dose::Rad});
    return keys;
}

}  // namespace

const std::string& jsonKey(Figure figure, JsonMarks marks) {
    using catalogue::Units;
    const std::size_t index = (marks.units.system == Units::System::Metric ? 4 : 0) +
                              (marks.units.dose == Units::Dose::Gray ? 2 : 0) + (marks.colon == ":" ? 0 : 1);
    const std::size_t f = std::size_t(figure);
    switch (index) {
    case 0:
        return jsonKeysOf<0>()[f];
    case 1:
        return jsonKeysOf<1>()[f];
    case 2:
        return jsonKeysOf<2>()[f];
    case 3:
        return jsonKeysOf<3>()[f];
    case 4:
        return jsonKeysOf<4>()[f];
    case 5:
        return jsonKeysOf<5>()[f];
    case 6:
        return jsonKeysOf<6>()[f];
    default:
        return jsonKeysOf<7>()[f];
    }
}

void falloutFigures(const FalloutRequest& request, const FalloutAnswer& answer, FalloutFigures& f) {
    f.top.clear();
    f.shelter.clear();
    f.point.clear();
    f.top.push_back(numberMember(Figure::FissionFraction, request.fissionFraction));
    f.top.push_back(numberMember(Figure::TerrainFactor, request.terrainFactor));
    if (request.timeHours) f.top.push_back(numberMember(Figure::Time, request.timeHours));
    if (request.stay) {
        f.top.push_back(numberMember(Figure::StayStart, request.stay->startHours));
        f.top.push_back(numberMember(Figure::StayEnd, request.stay->endHours));  // infinite: null
    }
    if (request.doseLimitR) f.top.push_back(numberMember(Figure::DoseLimit, request.doseLimitR));
    if (request.shelter) {
        f.shelter.push_back({Figure::ShelterName, std::string_view(request.shelterName)});
        f.shelter.push_back({Figure::ShelterTransmission, Pair{request.shelter->low, request.shelter->high}});
    }
    for (std::size_t i = 0; i < f.tips.size(); ++i) {
        f.tips[i].clear();
        tipMembers(request, answer.tips[i], f.tips[i]);
    }
    if (answer.point) pointMembers(request, *answer.point, f.point);
}

FalloutFigures falloutFigures(const FalloutRequest& request, const FalloutAnswer& answer) {
    FalloutFigures f;
    falloutFigures(request, answer, f);
    return f;
}

void appendJsonTipMembers(std::string& out, const FalloutFigures& figures, int contour, JsonMarks marks) {
    out += marks.comma;
    appendJsonMembers(out, figures.tips[std::size_t(contour)], marks.comma, marks);
}

void appendJsonTopMembers(std::string& out, const FalloutFigures& figures, std::string_view separator,
                          JsonMarks marks) {
    const auto object = [&](std::string_view name, const std::vector<Member>& members) {
        if (members.empty()) return;
        out += separator;
        out += '"';
        out += name;
        out += '"';
        out += marks.colon;
        out += '{';
        appendJsonMembers(out, members, marks.comma, marks);
        out += '}';
    };
    out += separator;
    appendJsonMembers(out, figures.top, separator, marks);
    object("shelter", figures.shelter);
    object("point", figures.point);
}

std::vector<FlatField> flatFields(const std::vector<Member>& members, catalogue::Units units) {
    std::vector<FlatField> fields;
    for (const Member& m : members) {
        const std::string& key = catalogue::key(m.figure, units);
        if (const auto* p = std::get_if<Pair>(&m.value)) {
            for (std::size_t i = 0; i < 2; ++i) {
                FlatField& f = fields.emplace_back(FlatField{key + (i == 0 ? "_low" : "_high"), {}});
                appendNumber(f.value, (*p)[i], m.figure, units);
            }
        } else {
            appendJsonValue(fields.emplace_back(FlatField{key, {}}).value, m, {", ", ": ", units});
        }
    }
    return fields;
}

std::optional<PointMark> pointMark(const FalloutRequest& request, const FalloutFigures& figures,
                                   catalogue::Units units) {
    if (!request.point) return std::nullopt;
    std::string members = "{";
    appendJsonMembers(members, figures.point, ", ", {", ", ": ", units});
    return PointMark{request.point->plume, request.point->at, members + "}",
                     flatFields(figures.point, units)};
}

std::string csvNames(const FalloutFigures& figures, catalogue::Units units) {
    std::string names;
    csvAll(figures, units, &names, nullptr);
    return names;
}

void appendCsvCells(std::string& out, const FalloutFigures& figures, catalogue::Units units) {
    csvAll(figures, units, nullptr, &out);
}

std::string falloutTextPage(const FalloutRequest& request, const Scenario& scenario,
                            const EffectsResult& effects, const FalloutFigures& figures,
                            const std::array<float, kContourCount>& areaSquareMiles) {
    const std::string time = request.timeHours ? hoursText(*request.timeHours) : "";
    // The columns, those asked for: heading, unit, the tips' member, the
    // point's member, and what a figure's absence means.
    std::vector<Column> columns{
        {"H+1 rate", "R/HR", {}, {}, "-"},
        {"Distance", "mi", {}, Figure::PointDistance, ""},
        {"Area", "mi2", {}, {}, ""},
        {"Arrival", "h", Figure::TipArrival, Figure::PointArrival, ""},
    };
    if (request.timeHours)
        columns.push_back(
            {"Rate at " + time, "R/HR", Figure::TipRateAtTime, Figure::PointRateAtTime, "not yet"});
    if (request.stay) {
        columns.push_back({"Stay from", "h", Figure::TipStayStart, Figure::PointStayStart, ""});
        columns.push_back({"Stay dose", "rad", Figure::TipStayDose, Figure::PointStayDose, "-"});
    }
    if (request.doseLimitR)
        columns.push_back({"Latest exit", "h", Figure::TipStayLimit, Figure::PointStayLimit, "never"});
    if (request.shelter) {
        if (request.timeHours)
            columns.push_back({"Sheltered rate", "R/HR", {}, Figure::PointRateAtTimeSheltered, "not yet"});
        if (request.stay)
            columns.push_back(
                {"Sheltered dose", "rad", Figure::TipStayDoseSheltered, Figure::PointStayDoseSheltered, "-"});
        if (request.doseLimitR)
            columns.push_back({"Sheltered exit", "h", Figure::TipStayLimitSheltered,
                               Figure::PointStayLimitSheltered, "never"});
    }

    std::vector<std::vector<std::string>> rows;
    rows.push_back({"Place"});
    rows.push_back({""});
    for (const Column& c : columns) {
        rows[0].push_back(c.heading);
        rows[1].push_back(c.unit);
    }
    bool extrapolated = false;
    for (int i = 0; i < kContourCount; ++i) {
        const std::vector<Member>& tip = figures.tips[std::size_t(i)];
        std::vector<std::string> row{plume::contourName(i) + " tip"};
        for (const Column& c : columns) {
            if (c.heading == "H+1 rate") {
                row.push_back(figureText(kContourRates[i] * request.rateFactor()));
            } else if (c.heading == "Distance") {
                row.push_back(figureText(effects.falloutContours[std::size_t(i)].downwindMiles));
            } else if (c.heading == "Area") {
                row.push_back(figureText(areaSquareMiles[std::size_t(i)]));
            } else {
                row.push_back(cellText(c.tip ? find(tip, c.tip) : nullptr, c.none, extrapolated));
            }
        }
        rows.push_back(std::move(row));
    }
    if (request.point) {
        const plume::PlumePoint& p = request.point->plume;
        std::vector<std::string> row{"Point " + figureText(p.downwindMiles) + "," +
                                     figureText(p.crosswindMiles)};
        for (const Column& c : columns) {
            if (c.heading == "H+1 rate") {
                const Member low = *find(figures.point, Figure::PointBandLow);
                const Member high = *find(figures.point, Figure::PointBandHigh);
                row.push_back(rangeText(std::get<Number>(low.value), std::get<Number>(high.value), c.none));
            } else {
                row.push_back(
                    cellText(c.point ? find(figures.point, c.point) : nullptr, c.none, extrapolated));
            }
        }
        rows.push_back(std::move(row));
    }

    std::string out = "Fallout over time: " + plume::plainNumber(effects.displayYield) + " " +
                      lowerUnit(effects) + ", windspeed " + plume::plainNumber(scenario.windMph) + " mph\n\n";
    out += "H+1 rates of the early fallout table times the fission fraction " +
           givenText(request.fissionFraction) + " and the terrain factor " +
           givenText(request.terrainFactor) + ".\n";
    out +=
        "Each contour at its downwind tip, the place on it that fallout reaches last, and the ground it\n"
        "covers (times a population density, the people in it).\n";
    std::vector<std::string> asked;
    if (request.timeHours) asked.push_back("dose rate at " + time + " after the burst");
    if (request.stay)
        asked.push_back(
            "stay from " + hoursText(request.stay->startHours) + " to " +
            (std::isinf(request.stay->endHours) ? std::string("no end") : hoursText(request.stay->endHours)) +
            ", from the arrival at the earliest");
    if (request.doseLimitR) asked.push_back("dose limit " + givenText(*request.doseLimitR) + " rad");
    if (request.shelter)
        asked.push_back("shelter " + request.shelterName + ", transmission " +
                        rangeText(request.shelter->low, request.shelter->high, ""));
    if (request.point) {
        const plume::PlumePoint& p = request.point->plume;
        const bool left = p.crosswindMiles < 0;
        std::string where = "point " + figureText(std::fabs(p.downwindMiles)) + " mi " +
                            (p.downwindMiles < 0 ? "upwind" : "downwind") + " and " +
                            figureText(std::fabs(p.crosswindMiles)) + " mi " + (left ? "left" : "right") +
                            " of the axis";
        if (request.point->at)
            where += " (" + plume::plainNumber(request.point->at->lat) + ", " +
                     plume::plainNumber(request.point->at->lon) + ")";
        asked.push_back(where);
    }
    for (const std::string& a : asked) out += "- " + a + "\n";
    out += "\n" + aligned(rows);
    if (extrapolated) out += "* later than 5000 h: the decay law carried past its range.\n";
    out += "\n" + std::string(kSourcesLine) + "\n\f\n";
    return out;
}

std::string falloutFigureText(double v) { return figureText(v); }
std::string falloutRangeText(const fallout_figures::Number& low, const fallout_figures::Number& high,
                             std::string_view none) {
    return rangeText(low, high, none);
}

}  // namespace kestravo
