// What every data output says of itself: the program's version, the sources
// of its laws, and the caveats that apply to the figures written, each with
// a stable id and one line of text.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "assess/Answer.h"
#include "formats/FalloutReport.h"

namespace kestravo {

struct CaveatText {
    std::string_view id;    // stable: "fusion_overestimate"
    std::string_view text;  // one line
};
CaveatText caveatText(Caveat caveat);

std::string_view programVersion();
std::span<const std::string_view> sources();
// The source said besides those when rates and doses are in grays (the
// approximation taken); "" in roentgens and rad.
std::string_view unitsSource(catalogue::Units units);

// The caveats of several answers (a drawing's rows): any that applies to one.
Caveats unionOf(const Caveats& a, const Caveats& b);

// The "kestravo" member's value: {"version": ..., "sources": [...],
// "caveats": [{"id": ..., "text": ...}, ...]}, on one line.
void appendProvenanceJson(std::string& out, const Caveats& caveats, JsonMarks marks = {});
// The same as lines of plain text, for a document's description.
std::string provenanceText(const Caveats& caveats, catalogue::Units units = {});
// A CSV column for every caveat, true where it applies: the names, each
// preceded by a comma, and one row's cells.
std::string caveatCsvNames();
void appendCaveatCsvCells(std::string& out, const Caveats& caveats);

}  // namespace kestravo
