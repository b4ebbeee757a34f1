#include "request/Ranges.h"

#include <charconv>
#include <cmath>

#include "request/ScenarioFields.h"

namespace kestravo {
namespace {

// More items than this in one range are refused: a count beyond it could not
// be told apart from its neighbours in double precision.
constexpr double kMostItems = 9007199254740992.0;  // 2^53

std::string_view trimmed(std::string_view text) {
    const std::size_t from = text.find_first_not_of(" \t");
    if (from == std::string_view::npos) return {};
    return text.substr(from, text.find_last_not_of(" \t") - from + 1);
}

// The number of steps from START that stay within STOP: `steps` worked out
// in double precision, where STOP counts as reached when it is within a
// single's rounding of a whole step (0.1:1:0.1 reaches 1).
std::uint64_t stepsWithin(double steps) {
    const double whole = std::round(steps);
    if (std::abs(steps - whole) <= 1e-6 * std::max(1.0, whole)) return std::uint64_t(whole);
    return std::uint64_t(std::floor(steps));
}

// By how much neighbouring items of a range stand apart beyond the spacing
// of singles where they lie: above 0 when no two can round to the same
// single (which also keeps the items in the order of their values). Linear:
// the step against the spacing below the larger end. Geometric: the factor's
// relative change against the relative spacing of singles, the widest
// at the smaller end when it is below the normal numbers.
double apart(const ListItem& item, double stop) {
    const float larger = float(std::max(std::abs(item.start), std::abs(stop)));
    if (!item.geometric) return std::abs(item.step) - (larger - std::nextafter(larger, 0.0f));
    const double smaller = std::min(item.start, stop);
    const double spacing = std::max(0x1p-23, 0x1p-149 / smaller);
    return 1 - std::min(item.step, 1 / item.step) - spacing;
}

ListItem rangeItem(std::string_view text) {
    const std::size_t first = text.find(':');
    const std::size_t second = text.find(':', first + 1);
    if (second == std::string_view::npos || text.find(':', second + 1) != std::string_view::npos)
        throw ListRefusal{std::string(text), "a range is START:STOP:STEP or START:STOP:xFACTOR"};
    ListItem item;
    item.text = std::string(text);
    std::string_view stepText = trimmed(text.substr(second + 1));
    item.geometric = stepText.starts_with('x') || stepText.starts_with('X');
    if (item.geometric) stepText.remove_prefix(1);
    double stop = 0;
    try {
        item.start = decimalOf(readEntryNumber(text.substr(0, first)));
        stop = decimalOf(readEntryNumber(text.substr(first + 1, second - first - 1)));
        item.step = decimalOf(readEntryNumber(stepText));
    } catch (const ValueRefusal& refusal) {
        throw ListRefusal{item.text, refusal.problem};
    }
    double steps = 0;
    if (item.geometric) {
        if (!(item.start > 0 && stop > 0 && item.step > 0 && item.step != 1))
            throw ListRefusal{item.text,
                              "a geometric range needs START and STOP above 0 and a FACTOR other than 1"};
        steps = std::log(stop / item.start) / std::log(item.step);
    } else {
        if (item.step == 0) throw ListRefusal{item.text, "the STEP of a range cannot be 0"};
        steps = (stop - item.start) / item.step;
    }
    if (steps < -1e-6) throw ListRefusal{item.text, "the steps lead away from STOP"};
    if (!(steps < kMostItems - 1)) throw ListRefusal{item.text, "more than 2^53 items"};
    item.count = stepsWithin(std::max(steps, 0.0)) + 1;
    if (item.count > 1 && !(apart(item, stop) > 0))
        throw ListRefusal{item.text, item.geometric
                                         ? "the FACTOR is too near 1 for single precision: items would repeat"
                                         : "the STEP is below single precision: items would repeat"};
    return item;
}

// Every number of the item judged, so that nothing is written before the
// whole list is known to be good; the first one refused is named. The items
// run in the order of their values, so those of one band are next to each
// other: each band is judged by its first item and passed over by halving.
void judgeEvery(const ListItem& item, const ValueList& list) {
    std::uint64_t i = 0;
    for (;;) {
        const float value = list.valueAt(item, i);
        try {
            list.judge(value);
        } catch (const ValueRefusal& refusal) {
            if (item.count == 1) throw ListRefusal{item.text, refusal.problem};
            throw ListRefusal{item.text, "its item " + std::to_string(i + 1) + " (" +
                                             shortestText(item.at(i)) + ") is " + refusal.problem};
        }
        const int band = list.band(value);
        std::uint64_t low = i;
        std::uint64_t high = item.count - 1;
        if (list.band(list.valueAt(item, high)) == band) return;
        // The band holds item low and not item high.
        while (high - low > 1) {
            const std::uint64_t middle = low + (high - low) / 2;
            (list.band(list.valueAt(item, middle)) == band ? low : high) = middle;
        }
        i = high;
    }
}

}  // namespace

float ListItem::at(std::uint64_t i) const { return float(exactAt(i)); }

double ListItem::exactAt(std::uint64_t i) const {
    if (i == 0) return start;
    return geometric ? start * std::pow(step, double(i)) : start + double(i) * step;
}

std::uint64_t ValueList::size() const {
    std::uint64_t total = 0;
    for (const ListItem& item : items) total += item.count;
    return total;
}

void addListItems(ValueList& list, std::string_view value) {
    for (;;) {
        const std::size_t comma = value.find(',');
        const std::string_view text = value.substr(0, comma);
        ListItem item;
        if (text.find(':') != std::string_view::npos) {
            item = rangeItem(text);
        } else {
            item.text = std::string(text);
            try {
                item.start = readEntryExact(text);
            } catch (const ValueRefusal& refusal) {
                throw ListRefusal{item.text, refusal.problem};
            }
        }
        judgeEvery(item, list);
        list.items.push_back(std::move(item));
        if (comma == std::string_view::npos) return;
        value.remove_prefix(comma + 1);
    }
}

}  // namespace kestravo
