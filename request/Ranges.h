// The values of a list option (--yield, --wind): items split at the commas,
// each a value or a range. A range is START:STOP:STEP, linear, or
// START:STOP:xFACTOR, geometric; it holds START and each further step up to
// STOP, STOP included when a step lands on it. Its items are counted, never
// summed: item i is START + i*STEP (START * FACTOR^i), worked out in double
// precision and rounded to single, so 0.5:50000:0.5 has exactly 100,000
// items and the last is 50000. A list of any length is held as its items'
// texts and bounds, never as its values. A range whose neighbouring items
// could round to the same single is refused: its items would repeat. Its
// items are judged by their bands (below), never one by one, so a range of
// any length is judged at once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kestravo {

struct ListItem {
    std::string text;  // as given, for the refusals
    double start = 0;  // the first value
    double step = 0;   // linear: added per item; geometric: the factor
    bool geometric = false;
    std::uint64_t count = 1;

    // The item's i-th number as given, before it is judged.
    float at(std::uint64_t i) const;
    // The same in double precision, before it is rounded to single: a
    // single number's decimal as given, a range's START + i*STEP.
    double exactAt(std::uint64_t i) const;
};

struct ValueList {
    // What every number of the list must pass (judgedYield, judgedWind):
    // returns the value it stands for, or throws ValueRefusal.
    float (*judge)(float) = nullptr;
    // The band of values a number is in, the bands numbered in the order of
    // the values, each one wholly passed or wholly refused by the judge
    // (yieldBand, windBand).
    int (*band)(float) = nullptr;
    std::vector<ListItem> items;
    // Where the numbers are given in other units than the judge's (km/h for
    // mph): the judge's single made from the number in double precision,
    // converted once. The band is then of the judge's values.
    float (*convert)(double) = nullptr;
    // The i-th number of an item, as the judge and the band take it.
    float valueAt(const ListItem& item, std::uint64_t i) const {
        return convert != nullptr ? convert(item.exactAt(i)) : item.at(i);
    }

    std::uint64_t size() const;
    bool empty() const { return items.empty(); }
};

// What is wrong with an item (ValueRefusal's problem), and the item's text.
struct ListRefusal {
    std::string item;
    std::string problem;
};

// Adds the items of one option's value to the list, every number of them
// read by the entry rules and judged by the list's judge. Throws
// ListRefusal.
void addListItems(ValueList& list, std::string_view value);

// The value of the list at a position; the position steps through every
// value in order.
class ListCursor {
public:
    explicit ListCursor(const ValueList& list) : list_(list) {}
    bool atEnd() const { return item_ >= list_.items.size(); }
    float value() const { return list_.judge(list_.valueAt(list_.items[item_], index_)); }
    void next() {
        if (++index_ < list_.items[item_].count) return;
        index_ = 0;
        ++item_;
    }
    void restart() { item_ = index_ = 0; }

private:
    const ValueList& list_;
    std::size_t item_ = 0;
    std::uint64_t index_ = 0;
};

}  // namespace kestravo
