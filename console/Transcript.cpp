/*
 * Renders the screen as text and keeps one page per wait begun.
 */
#include "console/Transcript.h"

namespace kestravo {

std::string transcriptPage(const Screen& screen) {
    std::string text;
    for (int r = 1; r <= kRows; ++r) {
        std::string row = screen.rowText(r);
        // On a blank row npos + 1 wraps to 0, erasing it all.
        row.erase(row.find_last_not_of(' ') + 1);
        text += row;
        text += '\n';
    }
    text += "\f\n";
    return text;
}

void TranscriptPort::present(const Screen& screen, Moment moment) {
    if (beginsWait(moment)) pages_.push_back(transcriptPage(screen));
}

}  // namespace kestravo
