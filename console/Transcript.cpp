#include "console/Transcript.h"

#include "console/Cp437.h"

namespace kestravo {

std::string transcriptPage(const Screen& screen) {
    std::string text;
    // Every row at three bytes a glyph, its newline, the form feed line.
    text.reserve(std::size_t(kRows) * (3 * kCols + 1) + 3);
    for (int r = 1; r <= kRows; ++r) {
        // Up to the last cell that does not show a blank (0x20, or 0x00).
        const std::string_view row = screen.rowCells(r);
        std::size_t length = row.size();
        while (length > 0 && (row[length - 1] == ' ' || row[length - 1] == '\0')) --length;
        cp437::appendAsUtf8(text, row.substr(0, length));
        text += '\n';
    }
    text += "\f\n";
    return text;
}

void TranscriptPort::present(const Screen& screen, Moment moment) {
    if (beginsWait(moment)) pages_.push_back(transcriptPage(screen));
}

}  // namespace kestravo
