// Every screen the typical run presents, drawn by the renderer into its test
// terminal: from garbage the renderer knows nothing of, and one after the
// other as a terminal sees them. Each time the terminal must show the model
// cell for cell, with the cursor at the model's cursor.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/FakePort.h"
#include "terminal/Renderer.h"
#include "support/TestTerminal.h"
#include "support/TypicalRun.h"

namespace kestravo {
namespace {

using testing::Terminal;

class RecordingPort : public FakePort {
public:
    RecordingPort() : FakePort(/*redirected=*/true) {}
    void present(const Screen& screen, Moment moment) override {
        screens.push_back(screen);
        FakePort::present(screen, moment);
    }
    std::vector<Screen> screens;
};

std::vector<Screen> typicalScreens() {
    RecordingPort port;
    testing::runTypical(port);
    return port.screens;
}

// Every cell, no fault, and the cursor at the model's (column 81 shows as 80).
void expectShowsWithCursor(const Terminal& term, const Screen& screen) {
    testing::expectShows(term, screen);
    EXPECT_EQ(term.cursorRow(), screen.cursorRow());
    EXPECT_EQ(term.cursorCol(), std::min(screen.cursorCol(), kCols));
}

void fillWithGarbage(Terminal& term, std::mt19937& random) {
    const char32_t glyphs[] = {U'#', U'═', U'x', U' ', U'█', U'é', U'│', U'0'};
    for (int r = 1; r <= kRows; ++r)
        for (int c = 1; c <= kCols; ++c) term.setCell(r, c, glyphs[random() % 8]);
}

TEST(RenderTypicalRun, EveryScreenFromGarbage) {
    const std::vector<Screen> screens = typicalScreens();
    ASSERT_GT(screens.size(), 10u);
    std::mt19937 random(1234);
    for (std::size_t i = 0; i < screens.size(); ++i) {
        SCOPED_TRACE("screen " + std::to_string(i + 1));
        Terminal term(kRows, kCols);
        fillWithGarbage(term, random);
        Renderer renderer(OutputCharset::utf8());
        renderer.invalidate();  // as after a resize or a stop: nothing known
        std::string out;
        renderer.render(screens[i], out);
        term.feed(out);
        expectShowsWithCursor(term, screens[i]);
        if (::testing::Test::HasFailure()) return;
    }
}

TEST(RenderTypicalRun, EveryScreenFromThePreviousOne) {
    const std::vector<Screen> screens = typicalScreens();
    Terminal term(kRows, kCols);
    Renderer renderer(OutputCharset::utf8());
    for (std::size_t i = 0; i < screens.size(); ++i) {
        SCOPED_TRACE("screen " + std::to_string(i + 1));
        std::string out;
        renderer.render(screens[i], out);
        term.feed(out);
        expectShowsWithCursor(term, screens[i]);
        if (::testing::Test::HasFailure()) return;
    }
}

}  // namespace
}  // namespace kestravo
