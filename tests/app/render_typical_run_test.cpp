// Every screen the typical run presents, drawn by the renderer into its test
// terminal: from garbage the renderer knows nothing of, and one after the
// other as a terminal sees them. Each time the terminal must show the model
// cell for cell, with the cursor at the model's cursor.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "app/Program.h"
#include "console/Console.h"
#include "console/Cp437.h"
#include "support/FakePort.h"
#include "terminal/Renderer.h"
#include "support/TestTerminal.h"

namespace kestravo {
namespace {

using testing::Terminal;

// The title's key, 20 kt, the default windspeed, the seven start-up
// screens, menu 2 and its key, Q, and a key for the closing wait.
constexpr std::string_view kTypicalRun = "x20\r\rxxxxxxx2\rxq\rx";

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
    port.type(kTypicalRun);
    try {
        Console console(port);
        runProgram(console);
    } catch (const ProgramExit&) {
    }
    return port.screens;
}

void expectShows(const Terminal& term, const Screen& screen) {
    for (int r = 1; r <= kRows; ++r) {
        std::u32string shown, expected;
        for (int c = 1; c <= kCols; ++c) {
            shown += term.cell(r, c);
            expected += cp437::toUnicode(screen.cell(r, c));
        }
        EXPECT_TRUE(shown == expected) << "row " << r << ": " << term.rowText(r);
    }
    EXPECT_EQ(term.cursorRow(), screen.cursorRow());
    EXPECT_EQ(term.cursorCol(), std::min(screen.cursorCol(), kCols));
    EXPECT_TRUE(term.faults().empty()) << term.faults().front();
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
        expectShows(term, screens[i]);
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
        expectShows(term, screens[i]);
        if (::testing::Test::HasFailure()) return;
    }
}

}  // namespace
}  // namespace kestravo
