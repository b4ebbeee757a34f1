#include "terminal/RowPlanner.h"

#include <algorithm>

namespace kestravo {
namespace {

using escape::kPast;
using escape::positionCost;
using search::kInf;
using search::RowSweep;

// A state's cost as the row records keep it.
constexpr std::uint16_t kUnreachable = 0xFFFF;
std::uint16_t stored(int cost) { return cost >= kInf ? kUnreachable : std::uint16_t(cost); }
int loaded(std::uint16_t cost) { return cost == kUnreachable ? kInf : int(cost); }

}  // namespace

// The least cost of each state after the row just done, for either case of
// what lies below it.
struct RowPlanner::States {
    int carried[2][kColumns];  // the cursor on the row at each column
    int dropped[2];
    int unmoved;

    void clear() {
        for (auto& costs : carried) std::fill(costs, costs + kColumns, kInf);
        dropped[kKept] = dropped[kErased] = kInf;
        unmoved = kInf;
    }
};

// The cheapest state coming into a row, from which an absolute move goes.
struct RowPlanner::Cheapest {
    int cost;
    Origin from;
};

// One row of what emit() writes, found by the walk back.
struct RowPlanner::RowWrite {
    enum class Kind : std::uint8_t { Nothing, LineFeed, Sweep };
    Kind kind = Kind::Nothing;
    Variant variant = Variant::AsShown;
    bool erasesBelow = false;
    int endCol = 0;
};

const RowPlanner::RowFacts& RowPlanner::facts(const TerminalState& state, int r, bool erased) const {
    FactsCache& cached = cache_[erased ? 1 : 0];
    if (cached.row != r) {
        cached.facts.find(state.front, *screen_, r, limits_.width, erased || allErased_, *glyphBytes_);
        cached.row = r;
    }
    return cached.facts;
}

// --- the search over the rows ------------------------------------------------------

int RowPlanner::plan(const TerminalState& state, const Screen& screen, int row, int col, bool allErased) {
    screen_ = &screen;
    allErased_ = allErased;
    cache_[0].row = cache_[1].row = 0;
    targetRow_ = row;
    targetCol_ = col;
    startRow_ = state.cursorRow;
    startCol_ = state.cursorRow > 0 ? state.cursorCol : 0;
    bool rowNeeds[kRows + 1] = {};
    const int lastInk = markRowsToDo(state, rowNeeds);
    if (lastRow_ == 0) return startRow_ > 0 ? finalCost(state, startRow_, startCol_) : positionCost(row, col);
    // An erase below is of use only where nothing below the last row that
    // needs work shows anything.
    eraseBelow_ = limits_.eraseBelow && lastInk <= lastRow_;

    // Before the first row: an absolute move from anywhere, or the cursor
    // where it stands.
    States now;
    now.clear();
    now.dropped[kKept] = 0;
    now.unmoved = startRow_ > 0 ? 0 : kInf;
    bool carrying = false;  // any cursor carried on, or anything below erased
    for (int r = 1; r <= lastRow_; ++r) {
        if (!carrying && !rowNeeds[r]) {
            carrying = passUntouched(now, r);
        } else {
            planRow(state, r, rowNeeds[r], now);
            carrying = true;
        }
    }
    return chooseEnd(state, now);
}

// Marks the rows that need work at all and sets lastRow_; gives the last row
// that shows anything.
int RowPlanner::markRowsToDo(const TerminalState& state, bool* rowNeeds) {
    const Screen& screen = *screen_;
    lastRow_ = 0;
    int lastInk = 0;
    for (int r = 1; r <= limits_.rows; ++r) {
        const FrontBuffer::Row& front = state.front.row(r);
        unsigned ink = 0;
        for (int c = 1; c <= limits_.width; ++c) ink |= shownAs(screen.cell(r, c)) ^ unsigned(' ');
        if (ink != 0) lastInk = r;
        if (state.front.differs(screen, r, limits_.width, allErased_)) {
            const bool mayStay = state.front.mayStay(r);
            for (int c = 1; c <= limits_.width && !rowNeeds[r]; ++c) {
                const std::uint16_t have = allErased_ ? std::uint16_t(' ') : front[std::size_t(c - 1)];
                rowNeeds[r] = needsWork(have, shownAs(screen.cell(r, c)), mayStay);
            }
        }
        if (rowNeeds[r]) lastRow_ = r;
    }
    return lastInk;
}

// A row with nothing to do while no cursor is carried on: the states go on
// as they are. From the cursor's own row on, the cursor is carried on from
// where it stands; gives whether it is.
bool RowPlanner::passUntouched(States& now, int r) {
    RowRecord& record = rows_[r];
    record.droppedFrom[kKept] = Origin{now.unmoved < now.dropped[kKept] ? Track::Unmoved : Track::Dropped, 0};
    now.dropped[kKept] = std::min(now.dropped[kKept], now.unmoved);
    if (r != startRow_ || now.unmoved >= kInf) return false;
    for (auto& costs : now.carried) std::fill(costs, costs + kColumns, kInf);
    now.carried[kKept][startCol_] = now.unmoved;
    record.outcome[kKept][startCol_] = RowOutcome{.kind = RowOutcome::Kind::CursorRow};
    now.unmoved = kInf;
    return true;
}

// Row r from the states before it to the states after it, in both cases of
// what lies below; the record keeps what the walk back needs.
void RowPlanner::planRow(const TerminalState& state, int r, bool rowNeeds, States& now) {
    RowRecord& record = rows_[r];
    for (int below : {kKept, kErased}) {
        for (int x = 0; x <= kPast; ++x) record.carried[below][x] = stored(now.carried[below][x]);
        record.dropped[below] = stored(now.dropped[below]);
    }
    record.unmoved = stored(now.unmoved);
    bool belowErased = now.dropped[kErased] < kInf;
    for (int x = 1; x <= kPast && !belowErased; ++x) belowErased = now.carried[kErased][x] < kInf;
    // Whether the row needs work as the terminal shows it, and below an
    // erase (the sweeps that follow keep the facts).
    const bool any[2] = {rowNeeds && facts(state, r, false).any, belowErased && facts(state, r, true).any};
    States next;
    next.clear();
    const bool feedIn = r > 1 && lineFeedsFrom(state, r - 1, 1) < kInf;
    for (int below : {kKept, kErased}) {
        if (any[below]) {
            sweepVariants(state, r, below, next);
        } else {
            passBy(r, below, feedIn, now, next);
        }
    }
    now = next;
}

// Row r has nothing to do in this case: a carried cursor goes on by a line
// feed, where that does not scroll; the cheapest state is dropped past it;
// the cursor that has not moved stays, and from its own row on it is
// carried on.
void RowPlanner::passBy(int r, int below, bool feedIn, const States& now, States& next) {
    RowRecord& record = rows_[r];
    if (feedIn) {
        for (int x = 1; x <= kPast; ++x) {
            if (now.carried[below][x] + 1 < next.carried[below][x]) {
                next.carried[below][x] = now.carried[below][x] + 1;
                record.outcome[below][x] = RowOutcome{.kind = RowOutcome::Kind::LineFeed};
            }
        }
    }
    const Cheapest cheapest = cheapestIn(record, below);
    next.dropped[below] = cheapest.cost;
    record.droppedFrom[below] = cheapest.from;
    if (below != kKept || now.unmoved >= kInf) return;
    if (r != startRow_) {
        next.unmoved = now.unmoved;
    } else if (now.unmoved < next.carried[kKept][startCol_]) {
        next.carried[kKept][startCol_] = now.unmoved;
        record.outcome[kKept][startCol_] = RowOutcome{.kind = RowOutcome::Kind::CursorRow};
    }
}

// Row r swept in each variant that applies to the case `below`; each ends
// with the cursor carried on, in the same case or, after ESC [ J, erased
// below.
void RowPlanner::sweepVariants(const TerminalState& state, int r, int below, States& next) {
    RowRecord& record = rows_[r];
    if (cheapestIn(record, below).cost >= kInf) return;
    RowSweep sweep;
    const auto sweepIn = [&](Variant variant) {
        sweepRow(state, r, variant, record, sweep);
        for (int x = 1; x <= kPast; ++x) {
            if (sweep.end[x] < next.carried[below][x]) {
                next.carried[below][x] = sweep.end[x];
                record.outcome[below][x] = RowOutcome{.variant = variant};
            }
            if (sweep.endBelow[x] < next.carried[kErased][x]) {
                next.carried[kErased][x] = sweep.endBelow[x];
                record.outcome[kErased][x] = RowOutcome{.variant = variant, .erasesBelow = true};
            }
        }
    };
    if (below == kErased) {
        sweepIn(Variant::BelowErased);
        return;
    }
    sweepIn(Variant::AsShown);
    if (limits_.eraseLine && facts(state, r, false).blankNeed)
        sweepIn(Variant::RowErased);  // ESC [ 2 K first
}

// The end: the cursor from the last row to its place.
int RowPlanner::chooseEnd(const TerminalState& state, const States& now) {
    int best = kInf;
    for (int below : {kKept, kErased}) {
        for (int x = 1; x <= kPast; ++x) {
            if (now.carried[below][x] >= kInf) continue;
            const int cost = now.carried[below][x] + finalCost(state, lastRow_, x);
            if (cost < best) {
                best = cost;
                bestBelow_ = below;
                bestCol_ = x;
            }
        }
        // The last rows passed by: the cursor comes by an absolute move.
        const int placed =
            now.dropped[below] < kInf ? now.dropped[below] + positionCost(targetRow_, targetCol_) : kInf;
        if (placed < best) {
            best = placed;
            bestBelow_ = below;
            bestCol_ = 0;
        }
    }
    return best;
}

RowPlanner::Cheapest RowPlanner::cheapestIn(const RowRecord& record, int below) {
    Cheapest cheapest{loaded(record.dropped[below]), Origin{Track::Dropped, 0}};
    for (int x = 1; x <= kPast; ++x) {
        if (loaded(record.carried[below][x]) < cheapest.cost)
            cheapest = {loaded(record.carried[below][x]), Origin{Track::Carried, std::uint8_t(x)}};
    }
    if (below == kKept && loaded(record.unmoved) < cheapest.cost)
        cheapest = {loaded(record.unmoved), Origin{Track::Unmoved, 0}};
    return cheapest;
}

// Row r in the given variant, from the record's states.
void RowPlanner::sweepRow(const TerminalState& state, int r, Variant variant, const RowRecord& record,
                          RowSweep& sweep) const {
    const int below = variant == Variant::BelowErased ? kErased : kKept;
    const RowFacts& f = facts(state, r, variant != Variant::AsShown);
    // Ways into the row: a line feed from the row above, the cursor already
    // on it, an absolute move.
    search::Ways ways;
    std::fill(ways.cost, ways.cost + kColumns, kInf);
    if (r > 1 && lineFeedsFrom(state, r - 1, 1) < kInf) {
        for (int x = 1; x <= kPast; ++x) {
            const int carried = loaded(record.carried[below][x]);
            ways.cost[x] = carried < kInf ? carried + 1 : kInf;
        }
    }
    ways.cursorCol = 0;
    const int unmoved = loaded(record.unmoved);
    if (below == kKept && r == startRow_ && unmoved < kInf && unmoved <= ways.cost[startCol_]) {
        ways.cost[startCol_] = unmoved;
        ways.cursorCol = startCol_;
    }
    ways.base = cheapestIn(record, below).cost;
    // A sweep starts no further right than the first cell that needs work.
    const int reach = std::min<int>(f.width, f.firstNeed[1]);
    sweep.startFrom(ways, r, reach, variant == Variant::RowErased ? escape::kEraseRow.cost() : 0);
    std::fill(sweep.start + reach + 1, sweep.start + f.width + 1, kInf);
    sweep.run(f, {limits_.eraseLine, eraseBelow_});
}

// --- between the rows and to the end -------------------------------------------

// The cost of `count` line feeds down from row r, or kInf where one of them
// would scroll.
int RowPlanner::lineFeedsFrom(const TerminalState& state, int r, int count) const {
    for (int k = r; k < r + count; ++k) {
        if (state.regionUnknown || (state.scrollBottoms >> k & 1u) != 0) return kInf;
    }
    return count;
}

// From column x of row r to the cursor's place.
int RowPlanner::finalCost(const TerminalState& state, int r, int x) const {
    const int position = positionCost(targetRow_, targetCol_);
    if (r == targetRow_) return escape::moveCost(x, targetCol_);
    if (r < targetRow_) {
        const int feeds = lineFeedsFrom(state, r, targetRow_ - r);
        if (feeds < kInf) return std::min(position, feeds + escape::moveCost(x, targetCol_));
    }
    return position;
}

void RowPlanner::appendFinal(TerminalState& state, std::string& out, int r, int x) const {
    const int position = positionCost(targetRow_, targetCol_);
    if (r == targetRow_) {
        escape::appendMove(out, x, targetCol_);
    } else if (r < targetRow_ && lineFeedsFrom(state, r, targetRow_ - r) < kInf &&
               targetRow_ - r + escape::moveCost(x, targetCol_) <= position) {
        out.append(std::size_t(targetRow_ - r), '\n');
        escape::appendMove(out, x, targetCol_);
    } else {
        escape::appendPosition(out, targetRow_, targetCol_);
    }
    state.cursorRow = targetRow_;
    state.cursorCol = targetCol_;
}

void RowPlanner::appendPlace(TerminalState& state, std::string& out) const {
    escape::appendPosition(out, targetRow_, targetCol_);
    state.cursorRow = targetRow_;
    state.cursorCol = targetCol_;
}

// --- the writing -----------------------------------------------------------------

void RowPlanner::emit(TerminalState& state, std::string& out) {
    if (allErased_) state.front.blank();
    if (lastRow_ == 0) {
        if (startRow_ > 0) {
            appendFinal(state, out, startRow_, startCol_);
        } else {
            appendPlace(state, out);
        }
        return;
    }
    RowWrite writes[kRows + 1];
    walkBack(state, writes);
    for (int r = 1; r <= lastRow_; ++r) {
        if (writes[r].kind == RowWrite::Kind::LineFeed) {
            out += '\n';
            ++state.cursorRow;
        } else if (writes[r].kind == RowWrite::Kind::Sweep) {
            writeRow(state, out, r, writes[r]);
        }
    }
    if (bestCol_ == 0) {
        appendPlace(state, out);
    } else {
        appendFinal(state, out, lastRow_, state.cursorCol);
    }
}

// From the chosen outcome back, row by row, to where each state came from.
void RowPlanner::walkBack(const TerminalState& state, RowWrite* writes) const {
    Origin at{bestCol_ == 0 ? Track::Dropped : Track::Carried, std::uint8_t(bestCol_)};
    int below = bestBelow_;
    for (int r = lastRow_; r >= 1 && at.track != Track::Unmoved; --r) {
        const RowRecord& record = rows_[r];
        if (at.track == Track::Dropped) {
            at = record.droppedFrom[below];
            continue;
        }
        const RowOutcome outcome = record.outcome[below][at.col];
        if (outcome.kind == RowOutcome::Kind::LineFeed) {
            writes[r].kind = RowWrite::Kind::LineFeed;
            continue;
        }
        if (outcome.kind == RowOutcome::Kind::CursorRow) {
            at.track = Track::Unmoved;
            continue;
        }
        RowWrite& write = writes[r];
        write.kind = RowWrite::Kind::Sweep;
        write.variant = outcome.variant;
        write.erasesBelow = outcome.erasesBelow;
        write.endCol = at.col;
        // The row is searched again when it is written: keeping every row's
        // sweep until then would take some 13 KB more memory.
        RowSweep sweep;
        sweepRow(state, r, write.variant, record, sweep);
        const int c = sweep.startOf(at.col);
        below = write.variant == Variant::BelowErased ? kErased : kKept;
        at = sweep.entry[c].track == Track::Dropped ? cheapestIn(record, below).from : sweep.entry[c];
    }
}

// Writes row r's sweep that ended at write.endCol, from wherever its start
// came, and brings the front buffer up to date.
void RowPlanner::writeRow(TerminalState& state, std::string& out, int r, const RowWrite& write) const {
    RowSweep sweep;
    sweepRow(state, r, write.variant, rows_[r], sweep);
    // The path, back from the end.
    std::uint8_t path[kPast + 2];
    int length = 0;
    for (int c = write.endCol;; c = sweep.prev[c]) {
        path[length++] = std::uint8_t(c);
        if (sweep.step[c] == RowSweep::Step::Start) break;
    }
    const int s = path[length - 1];
    const Origin from = sweep.entry[s];
    if (from.track == Track::Dropped) {
        escape::appendPosition(out, r, s);
    } else if (from.track == Track::Unmoved) {
        escape::appendMove(out, state.cursorCol, s);
    } else {
        out += '\n';
        escape::appendMove(out, from.col, s);
    }
    state.cursorRow = r;
    state.cursorCol = s;
    FrontBuffer::Row& front = state.front.row(r);
    const auto blank = [&front](int col, int count) {
        std::fill(front.begin() + (col - 1), front.begin() + (col - 1 + count), std::uint16_t(' '));
    };
    if (write.variant == Variant::BelowErased) front.fill(' ');
    if (write.variant == Variant::RowErased) {
        out += escape::kEraseRow.bytes;
        front.fill(' ');
    }
    for (int i = length - 2; i >= 0; --i) {
        const int y = path[i], x = path[i + 1];
        switch (sweep.step[y]) {
        case RowSweep::Step::Write: {
            const std::uint8_t want = shownAs(screen_->cell(r, x));
            out += charset_->encode(want);
            front[std::size_t(x - 1)] = want;
            break;
        }
        case RowSweep::Step::EraseCells:
            escape::appendCsi(out, sweep.erased[y], 'X');
            blank(x, sweep.erased[y]);
            escape::appendMove(out, x, y);
            break;
        case RowSweep::Step::Skip:
            escape::appendMove(out, x, y);
            break;
        case RowSweep::Step::Start:
            break;
        }
        state.cursorCol = y;
    }
    const int end = write.endCol, tail = limits_.width - end + 1;
    if (write.erasesBelow) {
        out += escape::kEraseBelow.bytes;
        blank(end, tail);
        for (int k = r + 1; k <= kRows; ++k) state.front.row(k).fill(' ');
    } else if (sweep.ending[end] == RowSweep::End::EraseLine) {
        if (limits_.eraseLine) {
            out += escape::kEraseLine.bytes;
        } else {
            escape::appendCsi(out, tail, 'X');
        }
        blank(end, tail);
    } else if (sweep.ending[end] == RowSweep::End::EraseCells) {
        escape::appendCsi(out, sweep.endErased[end], 'X');
        blank(end, sweep.endErased[end]);
    }
}

}  // namespace kestravo
