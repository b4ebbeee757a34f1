// The columns of the answers: the effects' figures in the reports' order,
// then the fallout figures formats/ writes for the question's options (its
// members, so that a column holds exactly what the JSON has under its key).
#include "kestravo/Figures.h"

#include <cmath>
#include <limits>
#include <variant>

#include "api/Convert.h"
#include "api/Judged.h"
#include "formats/FalloutReport.h"
#include "kestravo/Error.h"
#include "request/Catalogue.h"

namespace kestravo::api {

namespace {

using catalogue::Figure;
using catalogue::Place;

// Stands for "no figure" in the table of doubles. It has to be tested with std::isnan, since a NaN
// compares unequal even to itself, and it passes through the unit conversion unchanged.
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

// A column's source: an effects figure, or the index of a fallout member
// in one of the lists of FalloutFigures.
enum Source : int {
    // One int holds both the list and the place in it: 2003 is member 3 of the shelter list. fill
    // finds the list by comparing with these starts in rising order, so they must stay in order,
    // and neither a list nor the Figure values used with kEffects may reach 1000 entries.
    kEffects = 0,
    kTop = 1000,
    kShelterMember = 2000,
    kTipMember = 3000,
    kPointMember = 4000
};

// The order in these four lists is the order of the columns, and so of the values fill writes. A
// figure added here also needs a case in effectsValue, or its column holds NaN.
constexpr Figure kLeading[] = {Figure::YieldKt, Figure::Windspeed, Figure::DisplayYield, Figure::DisplayUnit,
                               Figure::WindFactor};
constexpr Figure kContourFigures[] = {Figure::ContourDoseRate, Figure::ContourDownwind, Figure::ContourWidth,
                                      Figure::ContourGzWidth, Figure::ContourArea};
constexpr Figure kPromptFigures[] = {Figure::PromptDose, Figure::PromptDoseDistance};
constexpr Figure kScalars[] = {Figure::FireballRadius,
                               Figure::CasualtyRadius,
                               Figure::NoLocalFalloutHeight,
                               Figure::BreakawayRadiusAir,
                               Figure::BreakawayRadiusSurface,
                               Figure::OnePsi,
                               Figure::WindAtOneMile,
                               Figure::SecondDegreeBurn,
                               Figure::CloudTop,
                               Figure::CloudBottom,
                               Figure::CloudRadius,
                               Figure::CraterDiameter,
                               Figure::CraterDepth,
                               Figure::ContainmentDepth};

// Kind and texts come from the catalogue's row, while the caller decides the axis, the key and
// whether there are two ends. Any quantity other than Word or Flag counts as a number.
FigureColumn columnOf(Figure figure, FigureAxis axis, bool pair, std::string key) {
    const catalogue::Row& row = catalogue::row(figure);
    FigureColumn c;
    c.key = std::move(key);
    c.kind = row.quantity == catalogue::Quantity::Word   ? FigureKind::Word
             : row.quantity == catalogue::Quantity::Flag ? FigureKind::Flag
                                                         : FigureKind::Number;
    c.axis = axis;
    c.ends = pair ? 2 : 1;
    c.meaning = std::string(row.meaning);
    c.null = std::string(row.null);
    return c;
}

// "KILOTONS" or "MEGATONS".
std::string_view unitName(const EffectsResult& r) {
    std::string_view unit = r.yieldUnitText;
    while (unit.starts_with(' ')) unit.remove_prefix(1);
    return unit;
}

// level matters only to the contour and prompt dose figures; the others ignore it and are asked
// with level 0. DisplayUnit has no case, so it gets NaN from the default, and fill writes its text
// among the words.
double effectsValue(Figure figure, int level, const kestravo::Answer& a) {
    const EffectsResult& r = a.effects;
    // Only a contour's figure runs over the contours (a prompt dose's runs over twelve levels).
    auto contour = [&] { return r.falloutContours[std::size_t(level)]; };
    switch (figure) {
    case Figure::YieldKt:
        return a.question.scenario.yieldKt;
    case Figure::Windspeed:
        return a.question.scenario.windMph;
    case Figure::DisplayYield:
        return r.displayYield;
    case Figure::WindFactor:
        return r.windFactor;
    case Figure::ContourDoseRate:
        return kContourRates[level];
    case Figure::ContourDownwind:
        return contour().downwindMiles;
    case Figure::ContourWidth:
        return contour().widthMiles;
    case Figure::ContourGzWidth:
        return contour().gzWidthMiles;
    case Figure::ContourArea:
        return a.areaSquareMiles[std::size_t(level)];
    case Figure::PromptDose:
        return kPromptDoseRad[level];
    case Figure::PromptDoseDistance:
        return r.promptDoseMiles[level];
    case Figure::FireballRadius:
        return r.fireballRadiusFt;
    case Figure::CasualtyRadius:
        return r.casualtyRadiusMiles;
    case Figure::NoLocalFalloutHeight:
        return r.noLocalFalloutHeightFt;
    case Figure::BreakawayRadiusAir:
        return r.breakawayRadiusAirFt;
    case Figure::BreakawayRadiusSurface:
        return r.breakawayRadiusSurfaceFt;
    case Figure::OnePsi:
        return r.onePsiMiles;
    case Figure::WindAtOneMile:
        return r.windAtOneMileMph;
    case Figure::SecondDegreeBurn:
        return r.secondDegreeBurnMiles;
    case Figure::CloudTop:
        return r.cloudTopFt;
    case Figure::CloudBottom:
        return r.cloudBottomFt;
    case Figure::CloudRadius:
        return r.cloudRadiusFt;
    case Figure::CraterDiameter:
        return a.crater.diameterFt;
    case Figure::CraterDepth:
        return a.crater.depthFt;
    case Figure::ContainmentDepth:
        return a.crater.containmentDepthFt;
    case Figure::FusionWarning:
        return a.fusionWarned ? 1 : 0;
    default:
        return kNone;
    }
}

// A member's values: one number, a [low, high] pair, a flag, or a word.
double* memberValues(const FalloutFigures::Member& m, double* out, std::string*& words) {
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, fallout_figures::Number>) {
                *out++ = v.value_or(kNone);
            } else if constexpr (std::is_same_v<T, fallout_figures::Pair>) {
                *out++ = v[0].value_or(kNone);
                *out++ = v[1].value_or(kNone);
            } else if constexpr (std::is_same_v<T, bool>) {
                *out++ = v ? 1 : 0;
            } else {
                *out++ = kNone;
                *words++ = std::string(v);
            }
        },
        m.value);
    return out;
}

bool isPair(const FalloutFigures::Member& m) {
    return std::holds_alternative<fallout_figures::Pair>(m.value);
}

}  // namespace

// Answers the question `like` once, only to learn which fallout members its options bring, and
// makes the columns from them; its figures are thrown away. A refused question throws Error here,
// before the table exists.
FigureTable::FigureTable(const Question& like, Units units) {
    const catalogue::Units in{units.metric ? catalogue::Units::System::Metric : catalogue::Units::System::Us,
                              units.grays ? catalogue::Units::Dose::Gray : catalogue::Units::Dose::Rad};
    kestravo::Answer answer;
    assessJudged(judged(like), answer);
    const FalloutFigures fallout =
        falloutFigures(answer.question.fallout, answer.fallout, &answer.question.groundZero);
    auto key = [&](Figure figure) { return std::string(catalogue::key(figure, in)); };
    // Adds one entry to columns_, factors_, singles_ and sources_ together. fill reads the four by
    // the same index, so none of them may grow on its own.
    auto add = [&](Figure figure, FigureAxis axis, bool pair, std::string columnKey, int source) {
        FigureColumn column = columnOf(figure, axis, pair, std::move(columnKey));
        const catalogue::Row& row = catalogue::row(figure);
        factors_.push_back(catalogue::factor(row.quantity, in));
        singles_.push_back(row.precision == catalogue::Precision::Single);
        // The sizes are taken while the column is still whole, as it is moved into the list
        // further down.
        size_ += std::size_t(column.size());
        if (column.kind == FigureKind::Word) words_ += std::size_t(column.size());  // a word a level
        columns_.push_back(std::move(column));
        sources_.push_back(source);
    };
    for (Figure f : kLeading) add(f, FigureAxis::None, false, key(f), kEffects + int(f));
    for (Figure f : kContourFigures) add(f, FigureAxis::Contour, false, key(f), kEffects + int(f));
    // The first contour's members stand for those of all contours: fill uses the index found here
    // at every level, which relies on the tips having the same members in the same order.
    for (std::size_t i = 0; i < fallout.tips[0].size(); ++i) {
        const auto& m = fallout.tips[0][i];
        add(m.figure, FigureAxis::Contour, isPair(m), key(m.figure), kTipMember + int(i));
    }
    // The prefix keeps these keys apart from other columns', as "shelter_" does below for the
    // members that repeat the outdoor figures. The point's members take their input key instead.
    for (Figure f : kPromptFigures)
        add(f, FigureAxis::PromptDose, false, "prompt_" + key(f), kEffects + int(f));
    for (Figure f : kScalars) add(f, FigureAxis::None, false, key(f), kEffects + int(f));
    for (std::size_t i = 0; i < fallout.top.size(); ++i) {
        const auto& m = fallout.top[i];
        add(m.figure, FigureAxis::None, isPair(m), key(m.figure), kTop + int(i));
    }
    for (std::size_t i = 0; i < fallout.shelter.size(); ++i) {
        const auto& m = fallout.shelter[i];
        add(m.figure, FigureAxis::None, isPair(m), "shelter_" + key(m.figure), kShelterMember + int(i));
    }
    for (std::size_t i = 0; i < fallout.point.size(); ++i) {
        const auto& m = fallout.point[i];
        add(m.figure, FigureAxis::None, isPair(m), std::string(catalogue::inputKey(m.figure)),
            kPointMember + int(i));
    }
    add(Figure::FusionWarning, FigureAxis::None, false, key(Figure::FusionWarning),
        kEffects + int(Figure::FusionWarning));
}

// Writes one question's row, column after column, in the order the constructor set. The question
// must ask for the same options as the one the table was made from: the sources are positions in
// the fallout lists, and at() throws std::out_of_range where a list is too short. Nothing checks
// the room at values and words, so the caller must provide enough for all columns. Both pointers
// are local copies that move forward as the columns are written.
void FigureTable::fill(const Question& question, double* values, std::string* words) const {
    // The answer and its members are made again for every question: each
    // thread keeps its own, so that their lists are allocated once.
    thread_local kestravo::Answer answer;
    // Being reused, it still holds the last question's members until falloutFigures below fills it
    // again, so nothing may read it before that call.
    thread_local FalloutFigures fallout;
    assessJudged(judged(question), answer);
    falloutFigures(answer.question.fallout, answer.fallout, fallout, &answer.question.groundZero);
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        const int source = sources_[c];
        const FigureColumn& column = columns_[c];
        // Remembers where this column begins, so that the conversion at the end of the loop
        // touches its values and no others.
        double* const from = values;
        if (source < kTop) {
            const Figure figure = Figure(source - kEffects);
            // A figure without an axis goes round once; one along an axis writes its levels next
            // to each other.
            for (int level = 0; level < column.levels(); ++level)
                *values++ = effectsValue(figure, level, answer);
            // The loop above has already put a NaN in this column's place among the values; the
            // text goes to the words.
            if (figure == Figure::DisplayUnit) *words++ = std::string(unitName(answer.effects));
        } else if (source < kShelterMember) {
            values = memberValues(fallout.top.at(std::size_t(source - kTop)), values, words);
        } else if (source < kTipMember) {
            values = memberValues(fallout.shelter.at(std::size_t(source - kShelterMember)), values, words);
        } else if (source < kPointMember) {
            // The levels are the outer order, so a pair lies as low and high of the first contour,
            // then low and high of the second, and so on.
            for (int level = 0; level < kContourCount; ++level)
                values =
                    memberValues(fallout.tips[level].at(std::size_t(source - kTipMember)), values, words);
        } else {
            values = memberValues(fallout.point.at(std::size_t(source - kPointMember)), values, words);
        }
        // In the units asked for: converted once, and a single kept a single.
        if (factors_[c] != 1) {
            // For a single, the product is rounded to float and widened again, so the result is a
            // number that single precision can hold, not one with the extra digits of the double
            // product. Flags and words share this path, so their factor has to be 1 for a flag to
            // remain 0 or 1.
            for (double* v = from; v != values; ++v)
                *v = singles_[c] ? double(float(*v * factors_[c])) : *v * factors_[c];
        }
    }
}

}  // namespace kestravo::api
