#include "terminal/Renderer.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "terminal/EscapeCosts.h"

namespace kestravo {
namespace {

constexpr int kInf = 1 << 28;
constexpr int kPast = kCols + 1;  // after a write in the last column: a column not to be trusted

// ESC [ n C, ESC [ c G, ESC [ n X: csiCost; ESC [ r ; c H: positionCost.
using escape::csiCost;
using escape::kEraseAll;
using escape::kEraseBelow;
using escape::kEraseLine;
using escape::kEraseRow;
using escape::positionCost;

// Moves along a row, and what each costs.
enum class Move : std::uint8_t { None, Forward, Column, Return, ReturnForward, Back };
struct MoveChoice {
    std::uint8_t cost;
    Move how;
};

constexpr MoveChoice chooseMove(int x, int y) {
    if (x == y) return {0, Move::None};
    if (y == 1) return {1, Move::Return};
    MoveChoice best{std::uint8_t(csiCost(y)), Move::Column};
    const auto consider = [&best](int cost, Move how) {
        if (cost < best.cost) best = {std::uint8_t(cost), how};
    };
    if (x == kPast) {
        consider(1 + csiCost(y - 1), Move::ReturnForward);
    } else if (y > x) {
        consider(csiCost(y - x), Move::Forward);
    } else {
        consider(1 + csiCost(y - 1), Move::ReturnForward);
        consider(x - y, Move::Back);
    }
    return best;
}

// From column x (1 to 81) to column y (1 to 80) of the same row.
struct MoveTable {
    MoveChoice at[kPast + 1][kCols + 1];
};
constexpr MoveTable makeMoveTable() {
    MoveTable table{};
    for (int x = 1; x <= kPast; ++x)
        for (int y = 1; y <= kCols; ++y) table.at[x][y] = chooseMove(x, y);
    return table;
}
constexpr MoveTable kMoves = makeMoveTable();
int moveCost(int x, int y) { return kMoves.at[x][y].cost; }

void appendNumber(std::string& out, int n) {
    char digitsText[4];
    int length = 0;
    do {
        digitsText[length++] = char('0' + n % 10);
        n /= 10;
    } while (n > 0);
    while (length > 0) out += digitsText[--length];
}

void appendCsi(std::string& out, int n, char final) {
    out += "\x1b[";
    if (n != 1) appendNumber(out, n);
    out += final;
}

void appendMove(std::string& out, int x, int y) {
    const MoveChoice choice = kMoves.at[x][y];
    switch (choice.how) {
    case Move::None:
        break;
    case Move::Forward:
        appendCsi(out, y - x, 'C');
        break;
    case Move::Column:
        appendCsi(out, y, 'G');
        break;
    case Move::Return:
        out += '\r';
        break;
    case Move::ReturnForward:
        out += '\r';
        appendCsi(out, y - 1, 'C');
        break;
    case Move::Back:
        out.append(std::size_t(x - y), '\b');
        break;
    }
}

void appendPosition(std::string& out, int r, int c) {
    out += "\x1b[";
    if (r != 1) appendNumber(out, r);
    if (c != 1) {
        out += ';';
        appendNumber(out, c);
    }
    out += 'H';
}

std::uint8_t shownAs(std::uint8_t c) { return c == 0 ? std::uint8_t(' ') : c; }

// A front buffer cell whose content is unknown.
constexpr std::uint16_t kUnknown = 0x100;

// Whether a front buffer cell must be written or erased to show `want`: a
// known cell that shows something else, or an unknown one, unless the row's
// unknown cells may stay where the model is blank.
bool needsWork(std::uint16_t have, std::uint8_t want, bool mayStay) {
    return have == kUnknown ? !(mayStay && want == ' ') : have != want;
}

// The quick pass over a row before the exact one: does any cell of the front
// buffer (blanks, with `erased`) differ from the model at all? An unknown
// cell always does.
bool differs(const std::array<std::uint16_t, kCols>& front, const Screen& screen, int r, int width,
             bool erased) {
    unsigned differ = 0;
    for (int c = 1; c <= width; ++c)
        differ |= (erased ? unsigned(' ') : unsigned(front[c - 1])) ^ shownAs(screen.cell(r, c));
    return differ != 0;
}

// What one row asks for: which cells must change, and the glyphs.
struct RowFacts {
    int width;
    bool any;
    std::uint8_t want[kCols + 2];
    bool need[kCols + 2];
    bool blank[kCols + 2];
    std::uint8_t glyph[kCols + 2];
    std::uint8_t firstNeed[kCols + 2];      // the first column >= x that needs work; width + 1: none
    std::uint8_t firstNonBlank[kCols + 2];  // the first column >= x not blank in the model
    int tailFrom;                           // the model is blank from this column to the row's end
    bool blankNeed;                         // some cell that needs work goes blank
};

// How a sweep reached a column, and how it ended there.
enum : std::uint8_t { kFromStart, kFromWrite, kFromSkip, kFromEraseCells };
enum : std::uint8_t { kEndHere, kEndEraseLine, kEndEraseCells };

struct SweepTrace {
    std::int8_t prev[kPast + 1];
    std::uint8_t op[kPast + 1];
    std::uint8_t count[kPast + 1];
    std::uint8_t endOp[kPast + 1];
    std::uint8_t endCount[kPast + 1];
};

// Where a sweep's start came from: the cursor on the row above (a line
// feed), an absolute move, or the cursor where it already stands.
constexpr std::int8_t kFromPosition = -1;
constexpr std::int8_t kFromCursor = -2;

// Sources of a row's outcome with the cursor on column x.
constexpr std::uint8_t kOutLineFeed = 6;   // passed by with a line feed
constexpr std::uint8_t kOutCursorRow = 7;  // the cursor's own row, passed by

}  // namespace

// The search for the shortest bytes: rows top to bottom, each swept left to
// right, the cursor carried from row to row by a line feed (its column kept)
// or an absolute move.
class Renderer::Planner {
public:
    struct Limits {
        int rows, width;
        bool eraseLine;   // ESC [ K and ESC [ 2 K stay inside the corner
        bool eraseBelow;  // ESC [ J and ESC [ 2 J stay inside the corner
    };

    // The charset and its glyphs' byte counts (the renderer's, which may
    // have moved since the last render), and the window.
    void reset(const OutputCharset& charset, const std::uint8_t* glyphBytes, const Limits& limits) {
        charset_ = &charset;
        glyphBytes_ = glyphBytes;
        limits_ = limits;
    }

    // The least bytes for `state` to show `screen` with the cursor at
    // (row, col), and the plan for emit(). With `allErased`, as if every
    // cell had been erased first.
    int plan(const State& state, const Screen& screen, int row, int col, bool allErased);
    // Writes the planned bytes and brings the state up to date.
    void emit(State& state, std::string& out);

private:
    // What the search keeps of each row to find its way back: the costs of
    // the states coming into the row, and where each outcome came from. A
    // row's sweep is searched again when it is needed.
    struct RowRecord {
        std::uint16_t in[2][kPast + 1];  // kStored: infinite
        std::uint16_t inNone[2];
        std::uint16_t inCursor;
        std::uint8_t out[2][kPast + 1];  // variant * 2 + erased below, or kOut…
        std::int8_t noneFrom[2];         // the row passed by without the cursor: from where
    };
    static constexpr std::uint16_t kStored = 0xFFFF;
    static std::uint16_t stored(int cost) { return cost >= kInf ? kStored : std::uint16_t(cost); }
    static int loaded(std::uint16_t cost) { return cost == kStored ? kInf : int(cost); }

    // The sweep of row r in the given variant (0: as the terminal shows it,
    // 1: after ESC [ 2 K, 2: below an erase), from the record's states.
    void rowSweep(const State& state, int r, int variant, const RowRecord& rec, SweepTrace& trace,
                  std::int8_t* from, int* end, int* endBelow) const;
    // Where an absolute move into row r comes from: the cheapest state.
    static int baseOf(const RowRecord& rec, int e, std::int8_t* from);

    void startCosts(const int* entry, int cursorCol, int base, int r, int width, int extra, int* start,
                    std::int8_t* from) const;
    void rowFacts(RowFacts& f, const State& state, const Screen& screen, int r, bool erased) const;
    // The facts of a row, kept for the searches of the same row that follow.
    const RowFacts& cachedFacts(const State& state, int r, bool erased) const {
        FactsCache& c = cache_[erased ? 1 : 0];
        if (c.row != r) {
            rowFacts(c.facts, state, *screen_, r, erased);
            c.row = r;
        }
        return c.facts;
    }
    struct FactsCache {
        int row = 0;
        RowFacts facts;
    };
    mutable FactsCache cache_[2];
    void sweep(const RowFacts& f, const int* start, int* end, int* endBelow, SweepTrace& trace) const;
    int lineFeedsFrom(const State& state, int r, int count) const;
    int finalCost(const State& state, int r, int x) const;
    void appendFinal(State& state, std::string& out, int r, int x) const;
    void emitRow(State& state, std::string& out, const Screen& screen, int r, int variant, int endX,
                 int endKind, int eIn) const;

    const OutputCharset* charset_ = nullptr;
    const std::uint8_t* glyphBytes_ = nullptr;
    Limits limits_{};
    const Screen* screen_ = nullptr;
    int targetRow_ = 1, targetCol_ = 1;
    int startRow_ = 0, startCol_ = 0;
    int lastRow_ = 0;  // the last row that needs work; 0: none
    // The chosen outcome: cursor after lastRow_ at (e, x).
    int bestE_ = 0, bestX_ = 0;
    bool allErased_ = false;   // the search counts every cell as erased first
    bool eraseBelow_ = false;  // ESC [ J may end a row in this search
    RowRecord rows_[kRows + 1];
};

void Renderer::Planner::rowFacts(RowFacts& f, const State& state, const Screen& screen, int r,
                                 bool erased) const {
    erased = erased || allErased_;
    const int width = limits_.width;
    f.width = width;
    f.any = false;
    const auto& front = state.front[r - 1];
    const bool mayStay = state.unknownMayStay[r - 1];
    for (int c = 1; c <= width; ++c) {
        const std::uint8_t want = shownAs(screen.cell(r, c));
        const std::uint16_t have = erased ? std::uint16_t(' ') : front[c - 1];
        f.want[c] = want;
        f.blank[c] = want == ' ';
        f.glyph[c] = glyphBytes_[want];
        f.need[c] = needsWork(have, want, mayStay);
        f.any = f.any || f.need[c];
    }
    f.firstNeed[width + 1] = f.firstNonBlank[width + 1] = std::uint8_t(width + 1);
    f.tailFrom = width + 1;
    f.blankNeed = false;
    for (int c = width; c >= 1; --c) {
        f.firstNeed[c] = f.need[c] ? std::uint8_t(c) : f.firstNeed[c + 1];
        f.firstNonBlank[c] = !f.blank[c] ? std::uint8_t(c) : f.firstNonBlank[c + 1];
        if (f.blank[c] && f.tailFrom == c + 1) f.tailFrom = c;
        f.blankNeed = f.blankNeed || (f.need[c] && f.blank[c]);
    }
}

// The cost of standing on each column s of row r, from the ways into the
// row (entry[x]: the cursor at column x for that cost) or an absolute move
// from the cheapest state `base`; `from` tells which.
void Renderer::Planner::startCosts(const int* entry, int cursorCol, int base, int r, int width, int extra,
                                   int* start, std::int8_t* from) const {
    const auto source = [cursorCol](int x) { return x == cursorCol ? kFromCursor : std::int8_t(x); };
    int best = kInf, bestAt = 0;  // the cheapest way in, for moves that do not depend on the column
    for (int x = 1; x <= kPast; ++x) {
        if (entry[x] < best) {
            best = entry[x];
            bestAt = x;
        }
    }
    // Moving left by backspaces: the least of entry[x] + x over x > s.
    int backs[kCols + 2];
    int backsAt[kCols + 2];
    backs[width + 1] = kInf;
    backsAt[width + 1] = 0;
    for (int x = std::min(width, kCols); x >= 1; --x) {
        const int here = x + 1 <= kCols && entry[x + 1] < kInf ? entry[x + 1] + x + 1 : kInf;
        backs[x] = backs[x + 1];
        backsAt[x] = backsAt[x + 1];
        if (x + 1 <= width && here < backs[x]) {
            backs[x] = here;
            backsAt[x] = x + 1;
        }
    }
    int farMin = kInf, farAt = 0;  // x <= s - 10: ESC [ n C with two digits
    for (int s = 1; s <= width; ++s) {
        int cost = base < kInf ? base + positionCost(r, s) : kInf;
        std::int8_t how = kFromPosition;
        const auto consider = [&](int c, int x) {
            if (c < cost) {
                cost = c;
                how = source(x);
            }
        };
        if (entry[s] < kInf) consider(entry[s], s);
        if (best < kInf) {
            consider(best + csiCost(s), bestAt);
            consider(best + (s == 1 ? 1 : 1 + csiCost(s - 1)), bestAt);
        }
        if (s >= 11 && entry[s - 10] < farMin) {
            farMin = entry[s - 10];
            farAt = s - 10;
        }
        if (farMin < kInf) consider(farMin + csiCost(10), farAt);
        for (int x = std::max(1, s - 9); x < s; ++x)
            if (entry[x] < kInf) consider(entry[x] + csiCost(s - x), x);
        if (backs[s] < kInf) consider(backs[s] - s, backsAt[s]);
        start[s] = cost < kInf ? cost + extra : kInf;
        from[s] = how;
    }
}

// One row left to right from every start column at its cost: write the
// model's glyph, jump over cells that are right already, erase a run of
// cells that go blank (and jump), erase the tail that goes blank. end[x]:
// the least cost of the row done with the cursor at x; endBelow[x]: the
// same, the tail erased with everything below it.
void Renderer::Planner::sweep(const RowFacts& f, const int* start, int* end, int* endBelow,
                              SweepTrace& t) const {
    const int w = f.width;
    int cost[kPast + 1];
    std::fill(cost, cost + kPast + 1, kInf);
    std::fill(end, end + kPast + 1, kInf);
    std::fill(endBelow, endBelow + kPast + 1, kInf);
    for (int s = 1; s <= w; ++s) {
        if (start[s] < kInf) {
            cost[s] = start[s];
            t.op[s] = kFromStart;
        }
        if (f.need[s]) break;  // a start further right would leave this cell behind
    }
    const auto relax = [&](int y, int c, std::uint8_t op, int from, int count) {
        if (c < cost[y]) {
            cost[y] = c;
            t.op[y] = op;
            t.prev[y] = std::int8_t(from);
            t.count[y] = std::uint8_t(count);
        }
    };
    const auto ending = [&](int* into, int x, int c, std::uint8_t op, int count) {
        if (c < into[x]) {
            into[x] = c;
            if (into == end) {
                t.endOp[x] = op;
                t.endCount[x] = std::uint8_t(count);
            }
        }
    };
    for (int x = 1; x <= w; ++x) {
        const int v = cost[x];
        if (v >= kInf) continue;
        const int u = f.firstNeed[x];
        if (u > w) ending(end, x, v, kEndHere, 0);
        if (f.firstNonBlank[x] > w) {
            ending(end, x, v + (limits_.eraseLine ? kEraseLine : csiCost(w - x + 1)), kEndEraseLine, 0);
            if (eraseBelow_) ending(endBelow, x, v + kEraseBelow, kEndEraseLine, 0);
        }
        relax(x == w ? kPast : x + 1, v + f.glyph[x], kFromWrite, x, 0);
        // A jump goes to the next cell that needs work, or to where the
        // model's tail goes blank: stopping anywhere else gains nothing,
        // since the moves to the next row or the final place come after.
        if (u <= w && u > x) relax(u, v + std::min(csiCost(u - x), csiCost(u)), kFromSkip, x, 0);
        if (f.tailFrom < u && f.tailFrom > x && f.tailFrom <= w) {
            relax(f.tailFrom, v + std::min(csiCost(f.tailFrom - x), csiCost(f.tailFrom)), kFromSkip, x, 0);
        }
        if (f.blank[x] && f.need[x]) {
            // Erase up to the last cell of this blank run that needs it.
            int last = x;
            for (int c = x; c < f.firstNonBlank[x]; ++c)
                if (f.need[c]) last = c;
            const int n = last - x + 1;
            const int erased = v + csiCost(n);
            const int next = f.firstNeed[last + 1];
            if (next > w) {
                ending(end, x, erased, kEndEraseCells, n);
            } else {
                relax(next, erased + std::min(csiCost(next - x), csiCost(next)), kFromEraseCells, x, n);
            }
        }
    }
    if (cost[kPast] < kInf) ending(end, kPast, cost[kPast], kEndHere, 0);
}

// The cost of `count` line feeds down from row r, or kInf where one of them
// would scroll.
int Renderer::Planner::lineFeedsFrom(const State& state, int r, int count) const {
    for (int k = r; k < r + count; ++k) {
        if (state.regionUnknown || (state.scrollBottoms >> k & 1u) != 0) return kInf;
    }
    return count;
}

int Renderer::Planner::finalCost(const State& state, int r, int x) const {
    const int position = positionCost(targetRow_, targetCol_);
    if (r == targetRow_) return moveCost(x, targetCol_);
    if (r < targetRow_) {
        const int feeds = lineFeedsFrom(state, r, targetRow_ - r);
        if (feeds < kInf) return std::min(position, feeds + moveCost(x, targetCol_));
    }
    return position;
}

void Renderer::Planner::appendFinal(State& state, std::string& out, int r, int x) const {
    const int position = positionCost(targetRow_, targetCol_);
    if (r == targetRow_) {
        appendMove(out, x, targetCol_);
    } else if (r < targetRow_ && lineFeedsFrom(state, r, targetRow_ - r) < kInf &&
               targetRow_ - r + moveCost(x, targetCol_) <= position) {
        out.append(std::size_t(targetRow_ - r), '\n');
        appendMove(out, x, targetCol_);
    } else {
        appendPosition(out, targetRow_, targetCol_);
    }
    state.cursorRow = targetRow_;
    state.cursorCol = targetCol_;
}

int Renderer::Planner::baseOf(const RowRecord& rec, int e, std::int8_t* from) {
    int base = loaded(rec.inNone[e]);
    *from = kFromPosition;
    for (int x = 1; x <= kPast; ++x) {
        if (loaded(rec.in[e][x]) < base) {
            base = loaded(rec.in[e][x]);
            *from = std::int8_t(x);
        }
    }
    if (e == 0 && loaded(rec.inCursor) < base) {
        base = loaded(rec.inCursor);
        *from = kFromCursor;
    }
    return base;
}

void Renderer::Planner::rowSweep(const State& state, int r, int variant, const RowRecord& rec,
                                 SweepTrace& trace, std::int8_t* from, int* end, int* endBelow) const {
    const int e = variant == 2 ? 1 : 0;
    const RowFacts& f = cachedFacts(state, r, variant != 0);
    std::int8_t baseFrom;
    const int base = baseOf(rec, e, &baseFrom);
    // Ways into the row: a line feed from the row above, the cursor already
    // on it, an absolute move.
    int entryCost[kPast + 1];
    std::fill(entryCost, entryCost + kPast + 1, kInf);
    if (r > 1 && lineFeedsFrom(state, r - 1, 1) < kInf)
        for (int x = 1; x <= kPast; ++x)
            entryCost[x] = loaded(rec.in[e][x]) < kInf ? loaded(rec.in[e][x]) + 1 : kInf;
    bool fromCursor = false;
    const int cursor = loaded(rec.inCursor);
    if (e == 0 && r == startRow_ && cursor < kInf && cursor <= entryCost[startCol_]) {
        entryCost[startCol_] = cursor;
        fromCursor = true;
    }
    int start[kCols + 1];
    // A sweep starts no further right than the first cell that needs work.
    const int reach = std::min<int>(f.width, f.firstNeed[1]);
    startCosts(entryCost, fromCursor ? startCol_ : 0, base, r, reach, variant == 1 ? kEraseRow : 0, start,
               from);
    std::fill(start + reach + 1, start + f.width + 1, kInf);
    sweep(f, start, end, endBelow, trace);
}

int Renderer::Planner::plan(const State& state, const Screen& screen, int row, int col, bool allErased) {
    screen_ = &screen;
    allErased_ = allErased;
    cache_[0].row = cache_[1].row = 0;
    targetRow_ = row;
    targetCol_ = col;
    startRow_ = state.cursorRow;
    startCol_ = state.cursorRow > 0 ? state.cursorCol : 0;
    // thread[e][x]: the cursor on the row just done, column x; e: everything
    // below that row is erased. none[e]: no cursor carried on (an absolute
    // move comes next). cursor: the cursor still where it stood.
    int thread[2][kPast + 1], none[2], cursor = startRow_ > 0 ? 0 : kInf;
    for (auto& t : thread) std::fill(t, t + kPast + 1, kInf);
    none[0] = 0;
    none[1] = kInf;
    int end[kPast + 1], endBelow[kPast + 1];
    // Which rows need work at all, and the last row that shows anything.
    lastRow_ = 0;
    int lastInk = 0;
    bool rowNeeds[kRows + 1] = {};
    for (int r = 1; r <= limits_.rows; ++r) {
        const auto& front = state.front[r - 1];
        unsigned ink = 0;
        for (int c = 1; c <= limits_.width; ++c) ink |= shownAs(screen.cell(r, c)) ^ unsigned(' ');
        if (ink != 0) lastInk = r;
        if (differs(front, screen, r, limits_.width, allErased)) {
            const bool mayStay = state.unknownMayStay[r - 1];
            for (int c = 1; c <= limits_.width && !rowNeeds[r]; ++c) {
                const std::uint16_t have = allErased ? std::uint16_t(' ') : front[c - 1];
                rowNeeds[r] = needsWork(have, shownAs(screen.cell(r, c)), mayStay);
            }
        }
        if (rowNeeds[r]) lastRow_ = r;
    }
    if (lastRow_ == 0) return startRow_ > 0 ? finalCost(state, startRow_, startCol_) : positionCost(row, col);
    // An erase below is of use only where nothing below the last row that
    // needs work shows anything.
    eraseBelow_ = limits_.eraseBelow && lastInk <= lastRow_;

    int next[2][kPast + 1], nextNone[2], nextCursor;
    SweepTrace trace;
    std::int8_t from[kCols + 1];
    bool threads = false;  // any carried cursor, or anything below erased
    for (int r = 1; r <= lastRow_; ++r) {
        RowRecord& rec = rows_[r];
        if (!threads && !rowNeeds[r]) {
            // Nothing to do and no cursor carried: the states go on as they are.
            rec.noneFrom[0] = cursor < none[0] ? kFromCursor : kFromPosition;
            none[0] = std::min(none[0], cursor);
            if (r == startRow_ && cursor < kInf) {
                for (auto& t : thread) std::fill(t, t + kPast + 1, kInf);
                thread[0][startCol_] = cursor;
                rec.out[0][startCol_] = kOutCursorRow;
                cursor = kInf;
                threads = true;
            }
            continue;
        }
        for (int e = 0; e < 2; ++e) {
            for (int x = 0; x <= kPast; ++x) rec.in[e][x] = stored(thread[e][x]);
            rec.inNone[e] = stored(none[e]);
        }
        rec.inCursor = stored(cursor);
        bool belowErased = none[1] < kInf;
        for (int x = 1; x <= kPast && !belowErased; ++x) belowErased = thread[1][x] < kInf;
        // Whether the row needs work as the terminal shows it, and below an
        // erase (the sweeps that follow keep the facts).
        const bool any[2] = {rowNeeds[r] && cachedFacts(state, r, false).any,
                             belowErased && cachedFacts(state, r, true).any};
        for (auto& t : next) std::fill(t, t + kPast + 1, kInf);
        nextNone[0] = nextNone[1] = kInf;
        nextCursor = kInf;
        const bool feedIn = r > 1 && lineFeedsFrom(state, r - 1, 1) < kInf;
        for (int e = 0; e < 2; ++e) {
            std::int8_t baseFrom;
            const int base = baseOf(rec, e, &baseFrom);
            if (!any[e]) {
                if (feedIn) {
                    for (int x = 1; x <= kPast; ++x) {
                        if (thread[e][x] + 1 < next[e][x]) {
                            next[e][x] = thread[e][x] + 1;
                            rec.out[e][x] = kOutLineFeed;
                        }
                    }
                }
                nextNone[e] = base;
                rec.noneFrom[e] = baseFrom;
                if (e == 0 && cursor < kInf) {
                    if (r == startRow_) {
                        if (cursor < next[0][startCol_]) {
                            next[0][startCol_] = cursor;
                            rec.out[0][startCol_] = kOutCursorRow;
                        }
                    } else {
                        nextCursor = cursor;
                    }
                }
                continue;
            }
            if (base >= kInf) continue;
            const bool blankNeed = cachedFacts(state, r, e == 1).blankNeed;
            for (int v = 0; v < 3; ++v) {
                if (v == 1 && (e == 1 || !limits_.eraseLine || !blankNeed)) continue;  // ESC [ 2 K first
                if ((v == 2) != (e == 1)) continue;
                rowSweep(state, r, v, rec, trace, from, end, endBelow);
                for (int x = 1; x <= kPast; ++x) {
                    if (end[x] < next[e][x]) {
                        next[e][x] = end[x];
                        rec.out[e][x] = std::uint8_t(v * 2);
                    }
                    if (endBelow[x] < next[1][x]) {
                        next[1][x] = endBelow[x];
                        rec.out[1][x] = std::uint8_t(v * 2 + 1);
                    }
                }
            }
        }
        for (int e = 0; e < 2; ++e) {
            std::copy(next[e], next[e] + kPast + 1, thread[e]);
            none[e] = nextNone[e];
        }
        cursor = nextCursor;
        threads = true;
    }
    int best = kInf;
    for (int e = 0; e < 2; ++e) {
        for (int x = 1; x <= kPast; ++x) {
            if (thread[e][x] >= kInf) continue;
            const int c = thread[e][x] + finalCost(state, lastRow_, x);
            if (c < best) {
                best = c;
                bestE_ = e;
                bestX_ = x;
            }
        }
        // The last rows passed by: the cursor comes by an absolute move.
        if (none[e] < kInf && none[e] + positionCost(row, col) < best) {
            best = none[e] + positionCost(row, col);
            bestE_ = e;
            bestX_ = 0;
        }
    }
    return best;
}

void Renderer::Planner::emit(State& state, std::string& out) {
    const Screen& screen = *screen_;
    if (allErased_) {
        for (auto& row : state.front) row.fill(' ');
        state.unknownMayStay.fill(false);
    }
    if (lastRow_ == 0) {
        if (startRow_ > 0) {
            appendFinal(state, out, startRow_, startCol_);
        } else {
            appendPosition(out, targetRow_, targetCol_);
            state.cursorRow = targetRow_;
            state.cursorCol = targetCol_;
        }
        return;
    }
    // Walk back from the outcome, row by row, then write top to bottom.
    enum class At { Thread, None, Cursor };
    enum : std::uint8_t { kNothing, kLineFeed, kSweep };
    struct Step {
        std::uint8_t kind = kNothing;
        std::uint8_t variant = 0, below = 0, eIn = 0;
        int endX = 0;
    };
    Step steps[kRows + 1];
    At at = bestX_ == 0 ? At::None : At::Thread;
    int e = bestE_, x = bestX_;
    const auto follow = [&](std::int8_t from, int into) {
        if (from == kFromPosition) {
            at = At::None;
            e = into;
        } else if (from == kFromCursor) {
            at = At::Cursor;
        } else {
            at = At::Thread;
            e = into;
            x = from;
        }
    };
    for (int r = lastRow_; r >= 1; --r) {
        const RowRecord& rec = rows_[r];
        if (at == At::Cursor) continue;
        if (at == At::None) {
            follow(rec.noneFrom[e], e);
            continue;
        }
        const std::uint8_t kind = rec.out[e][x];
        if (kind == kOutLineFeed) {
            steps[r].kind = kLineFeed;
            continue;
        }
        if (kind == kOutCursorRow) {
            at = At::Cursor;
            continue;
        }
        const int variant = kind / 2;
        const int eIn = variant == 2 ? 1 : 0;
        Step& step = steps[r];
        step.kind = kSweep;
        step.variant = std::uint8_t(variant);
        step.below = std::uint8_t(kind & 1);
        step.eIn = std::uint8_t(eIn);
        step.endX = x;
        // The row is searched again when it is written: keeping every row's
        // trace until then would take some 13 KB more memory.
        SweepTrace t;
        std::int8_t entry[kCols + 1];
        int end[kPast + 1], endBelow[kPast + 1];
        rowSweep(state, r, variant, rec, t, entry, end, endBelow);
        int c = x;
        while (t.op[c] != kFromStart) c = t.prev[c];
        if (entry[c] == kFromPosition) {
            std::int8_t baseFrom;
            baseOf(rec, eIn, &baseFrom);
            follow(baseFrom, eIn);
        } else {
            follow(entry[c], eIn);
        }
    }
    for (int r = 1; r <= lastRow_; ++r) {
        const Step& s = steps[r];
        if (s.kind == kLineFeed) {
            out += '\n';
            ++state.cursorRow;
        } else if (s.kind == kSweep) {
            emitRow(state, out, screen, r, s.variant, s.endX, s.below, s.eIn);
        }
    }
    if (bestX_ == 0) {
        appendPosition(out, targetRow_, targetCol_);
        state.cursorRow = targetRow_;
        state.cursorCol = targetCol_;
        return;
    }
    appendFinal(state, out, lastRow_, state.cursorCol);
}

// Writes one row's sweep that ended at endX, coming from wherever the trace
// says, and brings the front buffer up to date.
void Renderer::Planner::emitRow(State& state, std::string& out, const Screen& screen, int r, int variant,
                                int endX, int endKind, int eIn) const {
    SweepTrace t;
    std::int8_t entry[kCols + 1];
    int end[kPast + 1], endBelow[kPast + 1];
    rowSweep(state, r, variant, rows_[r], t, entry, end, endBelow);
    // The path, back from endX.
    std::uint8_t path[kPast + 2];
    int length = 0;
    for (int c = endX;; c = t.prev[c]) {
        path[length++] = std::uint8_t(c);
        if (t.op[c] == kFromStart) break;
    }
    const int s = path[length - 1];
    const std::int8_t from = entry[s];
    if (from == kFromPosition) {
        appendPosition(out, r, s);
    } else if (from == kFromCursor) {
        appendMove(out, state.cursorCol, s);
    } else {
        out += '\n';
        appendMove(out, from, s);
    }
    state.cursorRow = r;
    state.cursorCol = s;
    auto& front = state.front[r - 1];
    if (eIn == 1) front.fill(' ');
    if (variant == 1) {
        out += "\x1b[2K";
        front.fill(' ');
    }
    for (int i = length - 2; i >= 0; --i) {
        const int y = path[i], x = path[i + 1];
        switch (t.op[y]) {
        case kFromWrite: {
            const std::uint8_t want = shownAs(screen.cell(r, x));
            out += charset_->encode(want);
            front[x - 1] = want;
            break;
        }
        case kFromEraseCells:
            appendCsi(out, t.count[y], 'X');
            std::fill(front.begin() + (x - 1), front.begin() + (x - 1 + t.count[y]), std::uint16_t(' '));
            appendMove(out, x, y);
            break;
        case kFromSkip:
            appendMove(out, x, y);
            break;
        default:
            break;
        }
        state.cursorCol = y;
    }
    const int w = limits_.width;
    if (endKind == 1) {
        out += "\x1b[J";
        std::fill(front.begin() + (endX - 1), front.begin() + w, std::uint16_t(' '));
        for (int k = r + 1; k <= kRows; ++k) state.front[k - 1].fill(' ');
    } else if (t.endOp[endX] == kEndEraseLine) {
        if (limits_.eraseLine) {
            out += "\x1b[K";
        } else {
            appendCsi(out, w - endX + 1, 'X');
        }
        std::fill(front.begin() + (endX - 1), front.begin() + w, std::uint16_t(' '));
    } else if (t.endOp[endX] == kEndEraseCells) {
        appendCsi(out, t.endCount[endX], 'X');
        std::fill(front.begin() + (endX - 1), front.begin() + (endX - 1 + t.endCount[endX]),
                  std::uint16_t(' '));
    }
}

Renderer::Renderer(OutputCharset charset, CursorShapeDialect dialect, int rows, int cols)
    : charset_(std::move(charset)), dialect_(dialect), rows_(std::max(rows, 0)), cols_(std::max(cols, 0)) {
    for (int c = 0; c < 256; ++c)
        glyphBytes_[std::size_t(c)] = std::uint8_t(charset_.encode(std::uint8_t(c)).size());
    for (auto& row : state_.front) row.fill(kUnknown);
    state_.unknownMayStay.fill(true);
}

Renderer::~Renderer() = default;
Renderer::Renderer(Renderer&&) noexcept = default;
Renderer& Renderer::operator=(Renderer&&) noexcept = default;

void Renderer::resize(int rows, int cols) {
    rows_ = std::max(rows, 0);
    cols_ = std::max(cols, 0);
    invalidate();
}

void Renderer::invalidate() {
    for (auto& row : state_.front) row.fill(kUnknown);
    state_.unknownMayStay.fill(false);
    state_.cursorRow = state_.cursorCol = 0;
    state_.regionUnknown = true;
    cursorVisible_.reset();
    cursorShape_ = CursorShape::Hidden;
}

int Renderer::visibleRows() const { return std::min(rows_, kRows); }
int Renderer::visibleCols() const { return std::min(cols_, kCols); }

std::string Renderer::shapeSequence(CursorShape shape, CursorShapeDialect dialect) {
    if (dialect == CursorShapeDialect::LinuxConsole) {
        switch (shape) {
        case CursorShape::Underline:
            return "\x1b[?2c";
        case CursorShape::HalfBlock:
            return "\x1b[?4c";  // the lower half of the cell
        case CursorShape::Hidden:
            break;
        }
        return "\x1b[?0c";
    }
    switch (shape) {
    case CursorShape::Underline:
        return "\x1b[4 q";  // steady underline
    case CursorShape::HalfBlock:
        return "\x1b[2 q";  // steady block: the closest to a half block
    case CursorShape::Hidden:
        break;
    }
    return "\x1b[0 q";  // the user's default shape
}

void Renderer::render(const Screen& screen, std::string& out) {
    if (visibleCols() > 0 && visibleRows() > 0) {
        const int scrolls = followCounters(screen);
        if (scrolls > 0) {
            // Scrolling the terminal too, or drawing the moved rows again:
            // whichever is shorter.
            State other = state_;
            std::string scrolled;
            scrollWindow(scrolls, scrolled);
            draw(screen, scrolled);
            std::swap(other, state_);  // state_: as before; other: after the scroll
            std::string plain;
            draw(screen, plain);
            if (plain.size() <= scrolled.size()) {
                out += plain;
            } else {
                std::swap(other, state_);
                out += scrolled;
            }
        } else {
            draw(screen, out);
        }
    }
    renderCursor(screen, out);
}

// A clear of the window leaves the front buffer as it is (the terminal still
// shows those cells) but no longer lets unknown cells stand for blanks. The
// window's scrolls since the last render: how many a terminal scroll could
// follow (0: none).
int Renderer::followCounters(const Screen& screen) {
    const std::uint64_t scrolls = screen.scrollCount() - scrolls_;
    const bool cleared = screen.clearCount() != clears_;
    scrolls_ = screen.scrollCount();
    clears_ = screen.clearCount();
    if (cleared) std::fill(state_.unknownMayStay.begin(), state_.unknownMayStay.begin() + kWindowRows, false);
    if (cleared || scrolls == 0 || scrolls >= std::uint64_t(kWindowRows) || visibleRows() < 2) return 0;
    return int(scrolls);
}

void Renderer::scrollWindow(int count, std::string& out) {
    const int bottom = std::min(kWindowRows, visibleRows());
    // The scroll region is set again each time: some terminals reset it on a
    // resize. Setting it puts the cursor at the top left.
    out += "\x1b[1;";
    appendNumber(out, bottom);
    out += 'r';
    state_.regionUnknown = false;
    state_.scrollBottoms |= 1u << bottom;
    appendPosition(out, bottom, 1);
    out.append(std::size_t(count), '\n');
    state_.cursorRow = bottom;
    state_.cursorCol = 1;
    count = std::min(count, bottom);
    for (int r = 1; r + count <= bottom; ++r) {
        state_.front[r - 1] = state_.front[r - 1 + count];
        state_.unknownMayStay[r - 1] = state_.unknownMayStay[r - 1 + count];
    }
    for (int r = bottom - count + 1; r <= bottom; ++r) {
        state_.front[r - 1].fill(' ');
        state_.unknownMayStay[r - 1] = false;
    }
}

void Renderer::draw(const Screen& screen, std::string& out) {
    if (state_.regionUnknown) {
        // The whole window as the scroll region, so that a line feed only
        // ever moves the cursor; this puts the cursor at the top left.
        out += "\x1b[r";
        state_.regionUnknown = false;
        state_.scrollBottoms = 0;
        state_.cursorRow = state_.cursorCol = 1;
    }
    const int rows = visibleRows(), cols = visibleCols();
    const int row = std::min(screen.cursorRow(), rows);
    const int col = std::min(std::min(screen.cursorCol(), kCols), cols);
    if (drawTyped(screen, row, col, out)) return;
    // Erases that reach the window's edge stay inside the corner only when
    // the window is no larger than it.
    const bool inside = rows_ <= kRows && cols_ <= kCols;
    if (!planner_) planner_ = std::make_unique<Planner>();
    Planner& planner = *planner_;
    planner.reset(charset_, glyphBytes_.data(), {rows, cols, cols_ <= kCols, inside});
    if (inside) {
        // A terminal whose content is mostly unknown (a repaint, or the first
        // clear) is erased first: no search needed to know that.
        int unknown = 0;
        for (int r = 1; r <= rows; ++r)
            if (!state_.unknownMayStay[r - 1])
                for (int c = 1; c <= cols; ++c) unknown += state_.front[r - 1][c - 1] == kUnknown;
        if (2 * unknown > rows * cols) {
            planner.plan(state_, screen, row, col, true);
            out += "\x1b[2J";
            planner.emit(state_, out);
            return;
        }
    }
    const int kept = planner.plan(state_, screen, row, col, false);
    if (inside) {
        // Everything erased first, then drawn on blanks: never shorter than
        // the ESC [ 2 J and the glyphs themselves.
        int lowest = kEraseAll;
        for (int r = 1; r <= rows && lowest < kept; ++r)
            for (int c = 1; c <= cols; ++c)
                if (shownAs(screen.cell(r, c)) != ' ') lowest += glyphBytes_[screen.cell(r, c)];
        if (lowest < kept) {
            if (kEraseAll + planner.plan(state_, screen, row, col, true) < kept) {
                out += "\x1b[2J";
                planner.emit(state_, out);
                return;
            }
            // The erase lost: the kept plan's tables are built again rather
            // than held in a second planner, which would take some 16 KB more
            // memory for a case rare after the first screen.
            planner.plan(state_, screen, row, col, false);
        }
    }
    planner.emit(state_, out);
}

// A key typed at an entry changes a cell or two on the cursor's row, and
// moves the cursor along it: those cells and that move are all it takes,
// with no search.
bool Renderer::drawTyped(const Screen& screen, int row, int col, std::string& out) {
    if (state_.cursorRow != row || row < 1) return false;
    const int cols = visibleCols();
    int first = 0, last = 0;
    for (int r = 1; r <= visibleRows(); ++r) {
        const auto& front = state_.front[r - 1];
        if (!differs(front, screen, r, cols, false)) continue;
        if (r != row) return false;
        const bool mayStay = state_.unknownMayStay[r - 1];
        for (int c = 1; c <= cols; ++c) {
            if (needsWork(front[c - 1], shownAs(screen.cell(r, c)), mayStay)) {
                if (first == 0) first = c;
                last = c;
            }
        }
    }
    if (first == 0 || last - first >= 2) return false;
    auto& front = state_.front[row - 1];
    appendMove(out, state_.cursorCol, first);
    for (int c = first; c <= last; ++c) {
        const std::uint8_t want = shownAs(screen.cell(row, c));
        out += charset_.encode(want);
        front[c - 1] = want;
    }
    const int at = last == cols ? kPast : last + 1;
    appendMove(out, at, col);
    state_.cursorCol = col;
    return true;
}

void Renderer::renderCursor(const Screen& screen, std::string& out) {
    const int rows = visibleRows(), cols = visibleCols();
    if (rows == 0 || cols == 0) return;
    const int row = screen.cursorRow();
    const int col = std::min(screen.cursorCol(), kCols);
    const CursorShape shape = screen.cursorShape();
    // A cursor outside a small window is not shown at the window's edge.
    const bool visible = shape != CursorShape::Hidden && row <= rows && col <= cols;
    if (visible) {
        if (shape != cursorShape_) out += shapeSequence(shape, dialect_);
        if (cursorVisible_ != true) out += "\x1b[?25h";
        cursorShape_ = shape;
    } else if (cursorVisible_ != false) {
        out += "\x1b[?25l";
    }
    cursorVisible_ = visible;
}

}  // namespace kestravo
