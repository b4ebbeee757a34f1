// The search for the shortest bytes that bring the terminal's cells up to the
// model's: the rows top to bottom, each swept left to right (write a glyph,
// jump over cells that are right already, erase a run of cells with
// ESC [ n X, the tail with ESC [ K, the tail and every row below with
// ESC [ J, or the whole row first with ESC [ 2 K), the cursor carried from
// row to row by a line feed (its column kept) or placed by an absolute move,
// and at last to its place. plan() prices the shortest way, emit() writes it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "console/Screen.h"
#include "terminal/Charset.h"
#include "terminal/FrontBuffer.h"
#include "terminal/RowSweep.h"

namespace kestravo {

class RowPlanner {
public:
    struct Limits {
        int rows, width;  // the part of the corner the window shows
        bool eraseLine;   // ESC [ K and ESC [ 2 K stay inside the corner
        bool eraseBelow;  // ESC [ J and ESC [ 2 J stay inside the corner
    };
    using GlyphBytes = search::GlyphBytes;

    // The charset and its glyphs' byte counts (the renderer's, which may
    // have moved since the last render), and the window.
    void reset(const OutputCharset& charset, const GlyphBytes& glyphBytes, const Limits& limits) {
        charset_ = &charset;
        glyphBytes_ = &glyphBytes;
        limits_ = limits;
    }

    // The least bytes for the terminal in `state` to show `screen` with the
    // cursor at (row, col), and the plan for emit(). With `allErased`, as if
    // every cell had been erased first.
    int plan(const TerminalState& state, const Screen& screen, int row, int col, bool allErased);
    // Writes the planned bytes and brings the state up to date.
    void emit(TerminalState& state, std::string& out);

private:
    using Origin = search::Origin;
    using RowFacts = search::RowFacts;
    using Track = search::Track;
    static constexpr int kColumns = search::kColumns;

    // How a row's sweep begins: with the row as the terminal shows it, after
    // ESC [ 2 K, or below an ESC [ J of an earlier row.
    enum class Variant : std::uint8_t { AsShown, RowErased, BelowErased };

    // What lies below the row just done, as the index of the search's
    // states: the rows as the terminal shows them, or erased by ESC [ J.
    static constexpr int kKept = 0, kErased = 1;

    // How a row was done for a state after it: a sweep in one of its
    // variants, ending with ESC [ J or not; passed by with a line feed; or
    // the cursor's own row, passed by with the cursor where it stood. In one
    // byte, since the search keeps one for every column, case and row.
    struct RowOutcome {
        enum class Kind : std::uint8_t { Swept, LineFeed, CursorRow };
        Kind kind : 2 = Kind::Swept;
        Variant variant : 2 = Variant::AsShown;  // of a sweep
        bool erasesBelow : 1 = false;            // of a sweep
    };
    static_assert(sizeof(RowOutcome) == 1);

    // What the search keeps of each row to find its way back: the costs of
    // the states coming into the row, and how each state after it was
    // reached. A row's sweep is searched again when it is needed.
    struct RowRecord {
        // In 16 bits each, the largest for a state that cannot be reached.
        std::uint16_t carried[2][kColumns];  // [below][column]
        std::uint16_t dropped[2];
        std::uint16_t unmoved;
        RowOutcome outcome[2][kColumns];  // of each Carried state after the row
        Origin droppedFrom[2];            // of each Dropped state after the row
    };

    struct FactsCache {
        int row = 0;
        RowFacts facts;
    };
    struct States;
    struct Cheapest;
    struct RowWrite;

    // The facts of row r as the terminal shows it or erased, kept for the
    // searches of the same row that follow.
    const RowFacts& facts(const TerminalState& state, int r, bool erased) const;

    // The search over the rows, and what it keeps of them.
    int markRowsToDo(const TerminalState& state, bool* rowNeeds);
    bool passUntouched(States& now, int r);
    void planRow(const TerminalState& state, int r, bool rowNeeds, States& now);
    void passBy(int r, int below, bool feedIn, const States& now, States& next);
    void sweepVariants(const TerminalState& state, int r, int below, States& next);
    int chooseEnd(const TerminalState& state, const States& now);
    static Cheapest cheapestIn(const RowRecord& record, int below);

    void sweepRow(const TerminalState& state, int r, Variant variant, const RowRecord& record,
                  search::RowSweep& sweep) const;

    // Between the rows and to the end.
    int lineFeedsFrom(const TerminalState& state, int r, int count) const;
    int finalCost(const TerminalState& state, int r, int x) const;
    void appendFinal(TerminalState& state, std::string& out, int r, int x) const;
    void appendPlace(TerminalState& state, std::string& out) const;

    // The writing.
    void walkBack(const TerminalState& state, RowWrite* writes) const;
    void writeRow(TerminalState& state, std::string& out, int r, const RowWrite& write) const;

    const OutputCharset* charset_ = nullptr;
    const GlyphBytes* glyphBytes_ = nullptr;
    Limits limits_{};
    const Screen* screen_ = nullptr;
    int targetRow_ = 1, targetCol_ = 1;
    int startRow_ = 0, startCol_ = 0;
    int lastRow_ = 0;  // the last row that needs work; 0: none
    // The chosen outcome: the cursor on lastRow_ at column bestCol_ (0: no
    // cursor carried, an absolute move), with bestBelow_ below.
    int bestBelow_ = 0, bestCol_ = 0;
    bool allErased_ = false;   // the search counts every cell as erased first
    bool eraseBelow_ = false;  // ESC [ J may end a row in this search
    mutable FactsCache cache_[2];
    RowRecord rows_[kRows + 1];
};

}  // namespace kestravo
