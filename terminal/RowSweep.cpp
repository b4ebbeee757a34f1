#include "terminal/RowSweep.h"

#include <algorithm>

namespace kestravo::search {

using escape::csiCost;
using escape::kPast;
using escape::positionCost;

void RowFacts::find(const FrontBuffer& front, const Screen& screen, int r, int width, bool erased,
                    const GlyphBytes& glyphBytes) {
    RowFacts& f = *this;
    f.width = width;
    f.any = false;
    const FrontBuffer::Row& cells = front.row(r);
    const bool mayStay = front.mayStay(r);
    for (int c = 1; c <= width; ++c) {
        const std::uint8_t want = shownAs(screen.cell(r, c));
        const std::uint16_t have = erased ? std::uint16_t(' ') : cells[std::size_t(c - 1)];
        f.want[c] = want;
        f.blank[c] = want == ' ';
        f.glyph[c] = glyphBytes[want];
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

void RowSweep::startFrom(const Ways& ways, int r, int reach, int extra) {
    const int* in = ways.cost;
    const auto origin = [&ways](int x) {
        return x == ways.cursorCol ? Origin{Track::Unmoved, 0} : Origin{Track::Carried, std::uint8_t(x)};
    };
    int best = kInf, bestAt = 0;  // the cheapest way in, for moves that do not depend on the column
    for (int x = 1; x <= kPast; ++x) {
        if (in[x] < best) {
            best = in[x];
            bestAt = x;
        }
    }
    // Moving left by backspaces: the least of in[x] + x over x > s.
    int backs[kCols + 2];
    int backsAt[kCols + 2];
    backs[reach + 1] = kInf;
    backsAt[reach + 1] = 0;
    for (int x = std::min(reach, kCols); x >= 1; --x) {
        const int here = x + 1 <= kCols && in[x + 1] < kInf ? in[x + 1] + x + 1 : kInf;
        backs[x] = backs[x + 1];
        backsAt[x] = backsAt[x + 1];
        if (x + 1 <= reach && here < backs[x]) {
            backs[x] = here;
            backsAt[x] = x + 1;
        }
    }
    int farMin = kInf, farAt = 0;  // x <= s - 10: ESC [ n C with two digits
    for (int s = 1; s <= reach; ++s) {
        int cost = ways.base < kInf ? ways.base + positionCost(r, s) : kInf;
        Origin how{Track::Dropped, 0};
        const auto consider = [&](int c, int x) {
            if (c < cost) {
                cost = c;
                how = origin(x);
            }
        };
        if (in[s] < kInf) consider(in[s], s);
        if (best < kInf) {
            consider(best + csiCost(s), bestAt);
            consider(best + (s == 1 ? 1 : 1 + csiCost(s - 1)), bestAt);
        }
        if (s >= 11 && in[s - 10] < farMin) {
            farMin = in[s - 10];
            farAt = s - 10;
        }
        if (farMin < kInf) consider(farMin + csiCost(10), farAt);
        for (int x = std::max(1, s - 9); x < s; ++x)
            if (in[x] < kInf) consider(in[x] + csiCost(s - x), x);
        if (backs[s] < kInf) consider(backs[s] - s, backsAt[s]);
        start[s] = cost < kInf ? cost + extra : kInf;
        entry[s] = how;
    }
}

// From every start column at its cost: write the model's glyph, jump over
// cells that are right already, erase a run of cells that go blank (and
// jump), erase the tail that goes blank.
void RowSweep::run(const RowFacts& f, const EndRules& rules) {
    const int w = f.width;
    int cost[kColumns];
    std::fill(cost, cost + kColumns, kInf);
    std::fill(end, end + kColumns, kInf);
    std::fill(endBelow, endBelow + kColumns, kInf);
    for (int s = 1; s <= w; ++s) {
        if (start[s] < kInf) {
            cost[s] = start[s];
            step[s] = Step::Start;
        }
        if (f.need[s]) break;  // a start further right would leave this cell behind
    }
    const auto relax = [&](int y, int c, Step how, int from, int cells) {
        if (c < cost[y]) {
            cost[y] = c;
            step[y] = how;
            prev[y] = std::uint8_t(from);
            erased[y] = std::uint8_t(cells);
        }
    };
    const auto endHere = [&](int x, int c, End how, int cells) {
        if (c < end[x]) {
            end[x] = c;
            ending[x] = how;
            endErased[x] = std::uint8_t(cells);
        }
    };
    for (int x = 1; x <= w; ++x) {
        const int v = cost[x];
        if (v >= kInf) continue;
        const int u = f.firstNeed[x];
        if (u > w) endHere(x, v, End::Here, 0);
        if (f.firstNonBlank[x] > w) {
            endHere(x, v + (rules.eraseLine ? escape::kEraseLine.cost() : csiCost(w - x + 1)), End::EraseLine,
                    0);
            if (rules.eraseBelow) endBelow[x] = std::min(endBelow[x], v + escape::kEraseBelow.cost());
        }
        relax(x == w ? kPast : x + 1, v + f.glyph[x], Step::Write, x, 0);
        // A jump goes to the next cell that needs work, or to where the
        // model's tail goes blank: stopping anywhere else gains nothing,
        // since the moves to the next row or the final place come after.
        if (u <= w && u > x) relax(u, v + std::min(csiCost(u - x), csiCost(u)), Step::Skip, x, 0);
        if (f.tailFrom < u && f.tailFrom > x && f.tailFrom <= w) {
            relax(f.tailFrom, v + std::min(csiCost(f.tailFrom - x), csiCost(f.tailFrom)), Step::Skip, x, 0);
        }
        if (f.blank[x] && f.need[x]) {
            // Erase up to the last cell of this blank run that needs it.
            int last = x;
            for (int c = x; c < f.firstNonBlank[x]; ++c)
                if (f.need[c]) last = c;
            const int n = last - x + 1;
            const int afterErase = v + csiCost(n);
            const int next = f.firstNeed[last + 1];
            if (next > w) {
                endHere(x, afterErase, End::EraseCells, n);
            } else {
                relax(next, afterErase + std::min(csiCost(next - x), csiCost(next)), Step::EraseCells, x, n);
            }
        }
    }
    if (cost[kPast] < kInf) endHere(kPast, cost[kPast], End::Here, 0);
}

}  // namespace kestravo::search
