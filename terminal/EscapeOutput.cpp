/*
 * Appends the renderer's control sequences to a string and picks the cheapest way to move the
 * cursor along a row. The choice for each pair of columns is worked out at compile time into one
 * table, which both the pricing and the writing of a move read, so a move's price matches the
 * bytes it adds.
 */
#include "terminal/EscapeOutput.h"

#include <cstddef>
#include <cstdint>

namespace kestravo::escape {
namespace {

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
    // From kPast the real column is in doubt, so only moves that don't depend on it compete.
    if (x == kPast) {
        consider(1 + csiCost(y - 1), Move::ReturnForward);
    } else if (y > x) {
        consider(csiCost(y - x), Move::Forward);
    } else {
        consider(1 + csiCost(y - 1), Move::ReturnForward);
        // One BS a column: from 10 to 8 costs 2 against 4 for ESC [ 8 G. A tie keeps the earlier
        // candidate.
        consider(x - y, Move::Back);
    }
    return best;
}

// Every move along a row, chosen once.
struct MoveTable {
    // Indexed from 1; entries at index 0 stay a free None, so an unknown column 0 must not be
    // looked up.
    MoveChoice at[kPast + 1][kCols + 1];
};
constexpr MoveTable makeMoveTable() {
    MoveTable table{};
    for (int x = 1; x <= kPast; ++x)
        for (int y = 1; y <= kCols; ++y) table.at[x][y] = chooseMove(x, y);
    return table;
}
constexpr MoveTable kMoves = makeMoveTable();

}  // namespace

void appendNumber(std::string& out, int n) {
    // Filled last digit first, then read backwards; room for n from 0 to 9999.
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

void appendPosition(std::string& out, int r, int c) {
    out += "\x1b[";
    if (r != 1) appendNumber(out, r);
    if (c != 1) {
        out += ';';
        appendNumber(out, c);
    }
    out += 'H';
}

void appendScrollRegion(std::string& out, int bottom) {
    out += "\x1b[1;";
    appendNumber(out, bottom);
    out += 'r';
}

int moveCost(int x, int y) { return kMoves.at[x][y].cost; }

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

}  // namespace kestravo::escape
