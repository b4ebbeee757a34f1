#include "bench/ExactBound.h"

#include <algorithm>
#include <cstdlib>

#include "terminal/Charset.h"
#include "terminal/EscapeOutput.h"

namespace kestravo::bench {
namespace {

constexpr int kInf = 1 << 28;
constexpr int kW = kCols;  // columns 1..80; the sweep's column 81 is "past the last write"

// The sequences' lengths are the renderer's (terminal/EscapeOutput.h); the
// search is this file's own. CUF, CHA, ECH, IL, DL: csiCost; CUP: positionCost.
using escape::csiCost;
using escape::digits;
using escape::positionCost;

std::uint8_t shown(std::uint16_t c) { return c == 0 ? std::uint8_t(' ') : std::uint8_t(c); }

struct Tables {
    int move[kW + 1][kW + 1];  // along the row, from column to column
    int glyph[256];
};

Tables makeTables(bool backspace) {
    Tables t{};
    for (int x = 1; x <= kW; ++x) {
        for (int y = 1; y <= kW; ++y) {
            int best;
            if (y == x) {
                best = 0;
            } else if (y > x) {
                best = std::min(csiCost(y - x), csiCost(y));
            } else {
                best = std::min(csiCost(y), y == 1 ? 1 : 1 + csiCost(y - 1));
                if (backspace) best = std::min(best, x - y);
            }
            t.move[x][y] = best;
        }
    }
    const OutputCharset utf8 = OutputCharset::utf8();
    for (int c = 0; c < 256; ++c) t.glyph[c] = int(utf8.encode(std::uint8_t(c)).size());
    return t;
}

const Tables& tables(bool backspace) {
    static const Tables with = makeTables(true), without = makeTables(false);
    return backspace ? with : without;
}

// One row's part of a transition.
struct RowTask {
    bool need[kW + 2];   // the cell must be written or erased
    bool blank[kW + 2];  // the screen shows a blank there
    int glyph[kW + 2];
    int firstNeed[kW + 2];      // first column >= x that needs work (81: none)
    int firstNonBlank[kW + 2];  // first column >= x the screen does not show blank
    bool any;
};

RowTask makeTask(const std::uint16_t* from, bool mayStay, bool erased, const std::uint8_t* to,
                 const Tables& t) {
    RowTask task{};
    task.any = false;
    for (int c = 1; c <= kW; ++c) {
        const std::uint8_t target = shown(to[c - 1]);
        const std::uint16_t have = erased ? std::uint16_t(' ') : from[c - 1];
        task.blank[c] = target == ' ';
        task.glyph[c] = t.glyph[target];
        if (have == kUnknownCell) {
            task.need[c] = !(mayStay && target == ' ');
        } else {
            task.need[c] = shown(have) != target;
        }
        task.any = task.any || task.need[c];
    }
    task.firstNeed[kW + 1] = task.firstNonBlank[kW + 1] = kW + 1;
    for (int c = kW; c >= 1; --c) {
        task.firstNeed[c] = task.need[c] ? c : task.firstNeed[c + 1];
        task.firstNonBlank[c] = !task.blank[c] ? c : task.firstNonBlank[c + 1];
    }
    return task;
}

// The sweep of one row, left to right, from every start column at the given
// cost. State: the cursor's column x and the last column b an erase reaches
// ahead of it (b < x: none), and whether an erase below (ESC [ J) was made.
// end[e][x]: the least cost of the row done with the cursor at x.
void sweep(const RowTask& task, const int* start, int end[2][kW + 1]) {
    static int cost[2][kW + 2][kW + 1];
    for (auto& layer : cost)
        for (auto& row : layer) std::fill(std::begin(row), std::end(row), kInf);
    for (int e = 0; e < 2; ++e) std::fill(end[e], end[e] + kW + 1, kInf);

    const auto firstUnsat = [&](int x, int b) {
        if (b >= x) {
            const int u = task.firstNonBlank[x];
            return u <= b ? u : task.firstNeed[b + 1];
        }
        return task.firstNeed[x];
    };
    bool prefixKept = true, prefixBlank = true;  // columns 1..s-1
    for (int s = 1; s <= kW; ++s) {
        if (start[s] < kInf) {
            if (prefixKept) cost[0][s][s - 1] = std::min(cost[0][s][s - 1], start[s]);
            if (prefixBlank) {
                cost[0][s][kW] = std::min(cost[0][s][kW], start[s] + escape::kEraseRow.cost());  // ESC [ 2 K
                cost[0][s][s] =
                    std::min(cost[0][s][s], start[s] + escape::kEraseLineStart.cost());  // ESC [ 1 K
            }
        }
        prefixKept = prefixKept && !task.need[s];
        prefixBlank = prefixBlank && task.blank[s];
    }
    bool blankNeed = false;
    for (int c = 1; c <= kW; ++c) blankNeed = blankNeed || (task.need[c] && task.blank[c]);

    for (int x = 1; x <= kW + 1; ++x) {
        for (int e = 0; e < 2; ++e) {
            for (int b = x - 1; b <= kW; ++b) {
                const int v = cost[e][x][b];
                if (v >= kInf) continue;
                if (x == kW + 1) {
                    end[e][kW] = std::min(end[e][kW], v);  // the cursor stays on column 80
                    continue;
                }
                const int u = firstUnsat(x, b);
                if (u == kW + 1) end[e][x] = std::min(end[e][x], v);
                // Write the cell's glyph.
                {
                    const int nb = std::max(b, x);
                    int& next = cost[e][x + 1][nb];
                    next = std::min(next, v + task.glyph[x]);
                }
                if (blankNeed) {
                    for (int n = std::max(1, b - x + 2); x + n - 1 <= kW; ++n) {
                        int& next = cost[e][x][x + n - 1];
                        next = std::min(next, v + csiCost(n));
                    }
                    cost[e][x][kW] = std::min(cost[e][x][kW], v + escape::kEraseLine.cost());  // ESC [ K
                }
                cost[1][x][kW] = std::min(cost[1][x][kW], v + escape::kEraseBelow.cost());  // ESC [ J
                for (int y = x + 1; y <= std::min(u, kW); ++y) {
                    int& next = cost[e][y][std::max(b, y - 1)];
                    next = std::min(next, v + std::min(csiCost(y - x), csiCost(y)));
                }
            }
        }
    }
}

enum Flag { kStartUsed = 1, kEndDone = 2, kErasedBelow = 4 };

// One pass over the rows. `fromRow, fromCol`: where the cursor stands.
int passCost(const TerminalCells& from, int fromRow, int fromCol, const Screen& to, const Tables& t) {
    const int endRow = to.cursorRow(), endCol = std::min(to.cursorCol(), kCols);
    // in[f][x]: cursor at the previous row's column x (0: not going on by line feed).
    int in[8][kW + 1], out[8][kW + 1];
    for (auto& f : in) std::fill(std::begin(f), std::end(f), kInf);
    in[0][0] = 0;
    std::uint8_t target[kW];
    int start[kW + 1], end[2][kW + 1];
    for (int r = 1; r <= kRows; ++r) {
        for (auto& f : out) std::fill(std::begin(f), std::end(f), kInf);
        for (int c = 1; c <= kW; ++c) target[c - 1] = to.cell(r, c);
        RowTask tasks[2];
        tasks[0] = makeTask(from.cells[r - 1].data(), from.unknownMayStay[r - 1], false, target, t);
        tasks[1] = makeTask(from.cells[r - 1].data(), from.unknownMayStay[r - 1], true, target, t);
        for (int g = 0; g < 8; ++g) {
            // Where the row can be entered, and at what cost.
            int entry[kW + 1];
            std::fill(std::begin(entry), std::end(entry), kInf);
            int noneBest = kInf;
            for (int x = 0; x <= kW; ++x) noneBest = std::min(noneBest, in[g][x]);
            for (int e = 1; e <= kW; ++e) {
                if (r > 1 && in[g][e] < kInf) entry[e] = in[g][e] + 1;  // LF
                if (noneBest < kInf) entry[e] = std::min(entry[e], noneBest + positionCost(r, e));
            }
            if (r == fromRow && (g & kStartUsed)) {
                int before = kInf;
                for (int x = 0; x <= kW; ++x) before = std::min(before, in[g & ~kStartUsed][x]);
                entry[fromCol] = std::min(entry[fromCol], before);
            }
            const RowTask& task = tasks[(g & kErasedBelow) ? 1 : 0];
            if (!task.any) out[g][0] = std::min(out[g][0], noneBest);  // the row is passed by
            bool reachable = false;
            for (int e = 1; e <= kW; ++e) reachable = reachable || entry[e] < kInf;
            if (!reachable) continue;
            for (int s = 1; s <= kW; ++s) {
                int best = kInf;
                for (int e = 1; e <= kW; ++e) {
                    if (entry[e] < kInf) best = std::min(best, entry[e] + t.move[e][s]);
                }
                start[s] = best;
            }
            sweep(task, start, end);
            for (int e0 = 0; e0 < 2; ++e0) {
                const int h = g | (e0 ? kErasedBelow : 0);
                int stopped = kInf;
                for (int y = 1; y <= kW; ++y) {
                    int best = kInf;
                    for (int x = 1; x <= kW; ++x) {
                        if (end[e0][x] < kInf) best = std::min(best, end[e0][x] + t.move[x][y]);
                    }
                    out[h][y] = std::min(out[h][y], best);
                    stopped = std::min(stopped, best);
                }
                out[h][0] = std::min(out[h][0], stopped);
                if (r == endRow && !(h & kEndDone)) {
                    out[h | kEndDone][0] = std::min(out[h | kEndDone][0], out[h][endCol]);
                }
            }
        }
        std::copy(&out[0][0], &out[0][0] + 8 * (kW + 1), &in[0][0]);
    }
    int best = kInf;
    for (int f = 0; f < 8; ++f) {
        for (int x = 0; x <= kW; ++x) {
            if (in[f][x] >= kInf) continue;
            int finish = 0;
            if (!(f & kEndDone))
                finish = (x != 0 && endRow == kRows) ? t.move[x][endCol] : positionCost(endRow, endCol);
            best = std::min(best, in[f][x] + finish);
        }
    }
    return best;
}

TerminalCells blankFront() {
    TerminalCells f{};
    for (auto& row : f.cells) row.fill(' ');
    f.unknownMayStay.fill(false);
    return f;
}

// The front after a scroll of rows top..bottom by `count` (up when positive).
TerminalCells shifted(const TerminalCells& from, int top, int bottom, int count) {
    TerminalCells f = from;
    for (int r = top; r <= bottom; ++r) {
        const int src = r + count;
        if (src >= top && src <= bottom) {
            f.cells[r - 1] = from.cells[src - 1];
            f.unknownMayStay[r - 1] = from.unknownMayStay[src - 1];
        } else {
            f.cells[r - 1].fill(' ');
            f.unknownMayStay[r - 1] = false;
        }
    }
    return f;
}

// The bytes a row would need if written from nothing: a quick measure of what
// a scroll saves, used to pick the scrolls worth a full search.
int rowMismatch(const TerminalCells& f, int r, const Screen& to, const Tables& t) {
    int bytes = 0;
    for (int c = 1; c <= kW; ++c) {
        const std::uint16_t have = f.cells[r - 1][c - 1];
        const std::uint8_t want = shown(to.cell(r, c));
        if (have == kUnknownCell || shown(have) != want) bytes += t.glyph[want];
    }
    return bytes;
}

}  // namespace

TerminalCells TerminalCells::unknown() {
    TerminalCells f{};
    for (auto& row : f.cells) row.fill(kUnknownCell);
    f.unknownMayStay.fill(false);
    return f;
}

TerminalCells TerminalCells::of(const Screen& screen) {
    TerminalCells f{};
    for (int r = 1; r <= kRows; ++r)
        for (int c = 1; c <= kCols; ++c) f.cells[r - 1][c - 1] = shown(screen.cell(r, c));
    f.unknownMayStay.fill(false);
    return f;
}

std::size_t transitionBound(const TerminalCells& from, int row, int col, const Screen& to,
                            const BoundOptions& options) {
    const Tables& t = tables(options.backspace);
    col = std::min(col, kCols);
    int best = passCost(from, row, col, to, t);
    // Everything erased first: ESC [ 2 J, or ESC [ 1 J from the end of row 24
    // (row 25 kept).
    best = std::min(best, escape::kEraseAll.cost() + passCost(blankFront(), row, col, to, t));
    {
        TerminalCells kept = blankFront();
        kept.cells[kRows - 1] = from.cells[kRows - 1];
        kept.unknownMayStay[kRows - 1] = from.unknownMayStay[kRows - 1];
        const int there = row == kWindowRows ? t.move[col][kCols] : positionCost(kWindowRows, kCols);
        best = std::min(best, there + escape::kEraseAbove.cost() + passCost(kept, kWindowRows, kCols, to, t));
    }
    if (options.scroll) {
        // Every scroll of rows top..bottom (up: a scroll region and line
        // feeds, or DL; down: IL), priced at its own bytes alone; the few that
        // save most are searched in full.
        struct Candidate {
            int saving, top, bottom, count, bytes;
        };
        std::vector<Candidate> candidates;
        int before[kRows + 1];
        for (int r = 1; r <= kRows; ++r) before[r] = rowMismatch(from, r, to, t);
        for (int top = 1; top <= kRows; ++top) {
            for (int count = -(kRows - top); count <= kRows - top; ++count) {
                if (count == 0) continue;
                const int n = std::abs(count);
                // DL / IL at `top` reach the last row; a region scroll (up only)
                // of rows 1..24 keeps row 25.
                const int lineOp = csiCost(n);
                const TerminalCells f = shifted(from, top, kRows, count);
                int saving = 0;
                for (int r = top; r <= kRows; ++r) saving += before[r] - rowMismatch(f, r, to, t);
                candidates.push_back({saving - lineOp, top, kRows, count, lineOp});
                if (count > 0 && top == 1) {
                    const int regionOp = 4 + digits(kWindowRows) + n;  // ESC [ ; 24 r and n LF
                    const TerminalCells g = shifted(from, 1, kWindowRows, count);
                    int s = 0;
                    for (int r = 1; r <= kWindowRows; ++r) s += before[r] - rowMismatch(g, r, to, t);
                    candidates.push_back({s - regionOp, 1, kWindowRows, count, regionOp});
                }
            }
        }
        std::sort(candidates.begin(), candidates.end(),
                  [](const Candidate& a, const Candidate& b) { return a.saving > b.saving; });
        for (std::size_t i = 0; i < candidates.size() && i < 4 && candidates[i].saving > 0; ++i) {
            const Candidate& c = candidates[i];
            const TerminalCells f = shifted(from, c.top, c.bottom, c.count);
            best = std::min(best, c.bytes + passCost(f, row, col, to, t));
        }
    }
    return std::size_t(best);
}

ChainBound chainBound(const std::vector<Screen>& chain, std::pair<int, int> start,
                      const BoundOptions& options) {
    ChainBound bound;
    TerminalCells front = TerminalCells::unknown();
    auto [row, col] = start;
    for (const Screen& screen : chain) {
        for (int r = 1; r <= kRows; ++r) {
            front.unknownMayStay[r - 1] = r == kRows || screen.clearCount() == 0;
        }
        const std::size_t step = transitionBound(front, row, col, screen, options);
        bound.steps.push_back(step);
        bound.total += step;
        // What stays unknown showed the screen's blank: take it as blank from
        // now on, the cheapest the next transition can find it.
        front = TerminalCells::of(screen);
        row = screen.cursorRow();
        col = std::min(screen.cursorCol(), kCols);
    }
    return bound;
}

}  // namespace kestravo::bench
