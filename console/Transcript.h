// Transcripts: the screen written as plain text, one page each time the
// program begins to wait for the user. The terminal port writes them when
// standard output is not a terminal; the command line's text report is made
// of them.
#pragma once

#include <string>
#include <vector>

#include "console/Port.h"

namespace kestravo {

// One page: the 25 rows as UTF-8 without their trailing blanks, each ending
// in a newline, then a line holding a form feed.
std::string transcriptPage(const Screen& screen);

// A port with nobody at the keyboard: every key wait and poll is answered at
// once with a key (a blank), nothing is written anywhere, and the screen at
// each wait is kept as a transcript page. It runs screens whose figures
// are wanted as text.
class TranscriptPort : public Port {
public:
    // The pages so far, in the order the waits came.
    const std::vector<std::string>& pages() const { return pages_; }
    // The message of the fatal error report, once there was one.
    const std::string& fatalMessage() const { return fatalMessage_; }

    std::pair<int, int> initialCursor() override { return {1, 1}; }
    void present(const Screen& screen, Moment moment) override;
    void bell() override {}
    Key poll() override { return Key::ch(' '); }
    Key wait() override { return Key::ch(' '); }
    void discardTyped() override {}
    void pause(std::chrono::milliseconds) override {}
    bool inputRedirected() const override { return true; }
    void fatalErrorReported(std::string_view message) override { fatalMessage_ = message; }
    void finish(const Screen&, int) override {}

private:
    std::vector<std::string> pages_;
    std::string fatalMessage_;
};

}  // namespace kestravo
