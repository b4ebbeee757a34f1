// The whole program against the in-memory console: the start-up sequence,
// the menu's drawing and every kind of menu answer, with scripted keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interactive/Menu.h"
#include "interactive/Program.h"
#include "console/Console.h"
#include "console/ExitStatus.h"
#include "support/ConsoleTesting.h"
#include "support/FakePort.h"
#include "support/ScreenText.h"
#include "model/Effects.h"
#include "model/Scenario.h"

namespace kestravo {
namespace {

// Looks at one row at a time, so a text that runs on from one row to the next is not found.
bool shows(const Screen& screen, std::string_view text) {
    for (int row = 1; row <= kRows; ++row) {
        if (screen.rowText(row).find(text) != std::string::npos) return true;
    }
    return false;
}

// Names the screen by a line that only it has.
std::string screenName(const Screen& s) {
    struct Mark {
        std::string_view text;
        const char* name;
    };
    // The first mark found decides the name, so the order matters. The yield question stays on the
    // screen while the windspeed is asked, so the windspeed mark must come before the yield mark,
    // or both screens would be called "yield".
    static constexpr Mark marks[] = {
        {"║ KESTRAVO.EXE  ║", "title"},
        {" THIS PROGRAM IS BASED ON A MILITARY PUBLICATION", "closing"},
        {"│    [1]   INPUT YIELD AND WINDSPEED INFORMATION        │", "menu"},
        {"EFFECTIVE WINDSPEED [8 TO 45 MPH] {DEFAULT 15MPH}", "windspeed"},
        {"WHAT IS THE YIELD IN KILOTONS TO BE CALCULATED FOR", "yield"},
        {"COMBINED GAMMA AND NEUTRON IN RADS", "prompt dose"},
        {"EARLY FALLOUT FROM", "fallout"},
        {"═OTHER PARAMETERS═", "other parameters"},
        {"It is unlikely that a normalized H+1 doserate", "discussion 1"},
        {"THE FOLLOWING IS ESTIMATES OF THE JAPAN WW2 CASUALTY", "discussion 2"},
        {"A a weapon is detonated by bringing a mass", "discussion 3"},
        {"The activation product gammas from a nuclear", "discussion 4"},
    };
    for (const Mark& m : marks) {
        if (shows(s, m.text)) return m.name;
    }
    // An unknown screen gets its whole contents as its name. It then matches no expected name, and
    // the failure message shows what was on the screen.
    std::string dump = "unknown screen:";
    for (int row = 1; row <= kRows; ++row) dump += "\n" + s.rowText(row);
    return dump;
}

// Gives one name for each screen on which the program waited for input, in order, so a test can
// compare a whole run with a plain list.
std::vector<std::string> screenNames(const FakePort& port) {
    std::vector<std::string> names;
    for (const Screen& s : port.waitScreens()) names.push_back(screenName(s));
    return names;
}

using Names = std::vector<std::string>;
const Names kDiscussion = {"discussion 1", "discussion 2", "discussion 3", "discussion 4"};

Names concat(std::initializer_list<Names> parts) {
    Names all;
    for (const Names& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Runs a program part that must end the program; checks the status is 0.
template <typename Run>
void expectNormalEnd(FakePort& port, Run run) {
    // There are three ways out. ProgramExit is the wanted one, a plain return is a failure, and
    // running out of scripted keys means the program asked for more than the test typed. FAIL
    // leaves only this helper, so the calling test goes on with its own checks.
    try {
        run();
        FAIL() << "returned instead of ending the program";
    } catch (const ProgramExit& exit) {
        EXPECT_EQ(exit.status, kExitOk);
    } catch (const FakeKeysExhausted&) {
        FAIL() << "still waiting for keys; screens so far: " << ::testing::PrintToString(screenNames(port));
    }
    EXPECT_EQ(port.exitStatus(), kExitOk);
}

using testing::kBlankRow;
using testing::padded;

// The menu as it asks for an answer, worked out on its own by
// tests/screens/fixtures/make_fixtures.py.
constexpr const char* kMenuGolden = "screens/fixtures/menu.txt";
constexpr int kMenuTop = 6;      // the box's first row
constexpr int kMenuBottom = 16;  // and its last
constexpr int kPromptRow = 24;
constexpr int kPromptColumn = 24;

const std::vector<std::string>& menuRows() {
    // The rows are read once, on first use, and shared by the tests. The list is brought to kRows
    // entries so that a row number less one is a valid index even if the file gave fewer rows.
    static const std::vector<std::string> rows = [] {
        std::vector<std::string> golden = testing::goldenRows(kMenuGolden);
        golden.resize(kRows);  // a missing file fails every comparison
        return golden;
    }();
    return rows;
}

// The prompt as the line entry writes it, "?" and blank included.
std::string menuPrompt() { return menuRows()[kPromptRow - 1].substr(kPromptColumn - 1) + " "; }

// The menu's box, scrolled up to start on `firstRow`.
void expectMenuBoxFrom(const Screen& s, int firstRow) {
    // Compares the 11 rows of the box with golden rows 6 to 16. The golden list counts from 0, so
    // with firstRow 5 screen row 5 is held against entry 5, which is golden row 6.
    for (int i = 0; i <= kMenuBottom - kMenuTop; ++i) {
        EXPECT_EQ(testing::trimmedRow(s, firstRow + i), menuRows()[std::size_t(kMenuTop - 1 + i)])
            << "row " << firstRow + i;
    }
}

// --- the start-up sequence ----------------------------------------------------------

TEST(Program, TypicalRunShowsEveryScreenInOrderAndQuitsThroughTheClosingScreen) {
    FakePort port;
    // Each part of the script feeds one stage. The second Enter after "20" is an empty windspeed
    // answer, and the discussion needs one key for each of its four pages. A stage that took more
    // or fewer keys would shift the rest, which the list of screens below would show.
    port.type("x")       // title
        .type("20\r\r")  // yield 20, windspeed by default
        .type("xxx")     // prompt dose, fallout, other parameters
        .type("xxxx")    // the four discussion pages
        .type("2\r")
        .type("x")     // the fallout screen again
        .type("Q\r");  // quit; the closing wait then runs out
    Console console(port);
    expectNormalEnd(port, [&] { runProgram(console); });

    EXPECT_EQ(screenNames(port),
              concat({{"title", "yield", "windspeed", "prompt dose", "fallout", "other parameters"},
                      kDiscussion,
                      {"menu", "fallout", "menu", "closing"}}));
    EXPECT_EQ(port.polls(), 8000);
    EXPECT_EQ(port.keysLeft(), 0u);
    // The default windspeed reached the fallout screen.
    const Screen& fallout = port.waitScreens()[11];
    // Entry 11 is the fallout screen called up from the menu: the six start-up screens are entries
    // 0 to 5, the discussion pages 6 to 9 and the menu 10.
    EXPECT_TRUE(shows(fallout, "EARLY FALLOUT FROM 20  KILOTONS WITH WS OF  15   MPH"))
        << screenName(fallout);
}

// --- one menu pass on its own -------------------------------------------------------

TEST(Menu, DrawsTheBoxOnRows6To16AndAsksOnRow24) {
    FakePort port;
    port.type("2\r");
    Console console(port);
    drawMenu(console);
    const std::string answer = readMenuAnswer(console);
    EXPECT_EQ(answer, "2");

    ASSERT_EQ(port.waitScreens().size(), 1u);
    const Screen& asking = port.waitScreens()[0];
    testing::expectGoldenScreen(asking, kMenuGolden);
    EXPECT_EQ(asking.cursorRow(), 24);
    // The prompt starts in column 24 and is 42 characters long with its closing blank, which puts
    // the answer in column 66.
    EXPECT_EQ(asking.cursorCol(), 66);  // the answer is typed from column 66

    // Right after Enter the window has scrolled once: the box on rows 5 to
    // 15, the prompt and answer on row 23, row 24 blank.
    const Screen& after = console.screen();
    expectMenuBoxFrom(after, 5);
    EXPECT_EQ(after.rowText(23), padded(std::string(kPromptColumn - 1, ' ') + menuPrompt() + "2"));
    EXPECT_EQ(after.rowText(24), kBlankRow);
    EXPECT_EQ(after.rowText(25), kBlankRow);
    EXPECT_EQ(after.cursorRow(), 24);
    EXPECT_EQ(after.cursorCol(), 1);
}

// The comma makes "1,2" a refused entry, and readMenuAnswer deals with it itself, returning only
// the "5". By the second wait the window has scrolled three rows: the box has gone from row 6 to
// row 3 and the refused entry from row 24 to row 21. The prompt is written again without its
// indent, so the new answer starts right after the prompt's own length.
TEST(Menu, RefusedEntryAsksAgainFromColumn1OfRow24BelowTheScrolledMenu) {
    FakePort port;
    port.type("1,2\r5\r");
    Console console(port);
    drawMenu(console);
    EXPECT_EQ(readMenuAnswer(console), "5");

    ASSERT_EQ(port.waitScreens().size(), 2u);
    const Screen& again = port.waitScreens()[1];
    expectMenuBoxFrom(again, 3);
    EXPECT_EQ(again.rowText(21), padded(std::string(kPromptColumn - 1, ' ') + menuPrompt() + "1,2"));
    EXPECT_EQ(again.rowText(22), kBlankRow);
    EXPECT_EQ(again.rowText(23), padded("Redo from start"));
    EXPECT_EQ(again.rowText(24), padded(menuPrompt()));
    EXPECT_EQ(again.cursorRow(), 24);
    EXPECT_EQ(again.cursorCol(), int(menuPrompt().size()) + 1);
}

TEST(Menu, AnswersAreComparedAsTextAfterTheEntrysOwnReading) {
    struct Case {
        std::string typed;
        bool quits;
        std::optional<MenuChoice> choice;
    };
    // Blanks around a plain answer are dropped, but blanks inside quotes are kept, which is why a
    // quoted "2 " picks nothing while " 2" picks the fallout screen. What remains is compared as
    // text and not as a number, so "02" and "2.0" are not 2. A quit answer has no menu choice
    // either, so the caller has to test for quitting separately and cannot read an empty choice as
    // "quit".
    const Case cases[] = {
        {"q", true, {}},
        {"Q", true, {}},
        {" Q", true, {}},
        {"Q ", true, {}},
        {"  q  ", true, {}},
        {"\"Q\"", true, {}},
        {"q1", false, {}},
        {"QUIT", false, {}},
        {"", false, {}},
        {"0", false, {}},
        {"6", false, {}},
        {"7", false, {}},
        {"02", false, {}},
        {"2.0", false, {}},
        {"\"2 \"", false, {}},
        {"1", false, MenuChoice::NewScenario},
        {"2", false, MenuChoice::Fallout},
        {" 2", false, MenuChoice::Fallout},
        {"3", false, MenuChoice::PromptDose},
        {"4", false, MenuChoice::Discussion},
        {"5", false, MenuChoice::OtherParameters},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("typed [" + c.typed + "]");
        FakePort port;
        port.type(c.typed + "\r");
        Console console(port);
        drawMenu(console);
        const std::string answer = readMenuAnswer(console);
        EXPECT_EQ(isQuitAnswer(answer), c.quits);
        EXPECT_EQ(menuChoiceOf(answer), c.choice);
    }
}

// --- the menu loop ---------------------------------------------------------------------

struct MenuRun {
    std::string keys;  // everything typed from the first menu on
    Names screens;     // every screen that waits, the first menu included
};

// Starts right at the menu with a ready scenario of 20 kt and 15 mph, so the start-up sequence is
// not part of the run. No keys may be left over: that shows each screen took just the keys meant
// for it.
void expectMenuRun(const MenuRun& run) {
    SCOPED_TRACE(::testing::PrintToString(run.keys));
    FakePort port;
    port.type(run.keys);
    Console console(port);
    Scenario scenario{20, 15};
    EffectsResult result = effectsOf(scenario);
    expectNormalEnd(port, [&] { runMenu(console, scenario, result); });
    EXPECT_EQ(screenNames(port), run.screens);
    EXPECT_EQ(port.keysLeft(), 0u);
}

TEST(MenuLoop, QuitAnswersGoStraightToTheClosingScreen) {
    for (const char* answer : {"q\r", "Q\r", " Q\r", "Q \r"}) {
        expectMenuRun({answer, {"menu", "closing"}});
    }
}

// An answer that is neither a choice nor a quit brings up no message screen. The menu simply waits
// a second time, and the "Q" that follows ends the run.
TEST(MenuLoop, AnyOtherAnswerDrawsTheMenuAgain) {
    for (const char* answer : {"q1", "QUIT", "", "0", "6", "7", "02", "2.0"}) {
        expectMenuRun({std::string(answer) + "\rQ\r", {"menu", "menu", "closing"}});
    }
}

TEST(MenuLoop, EachChoiceShowsItsScreenAndComesBackToTheMenu) {
    // Entering a new scenario leads straight back to the menu without showing the figures. In the
    // run with "1,2" the first two "menu" entries belong to a single pass, since the entry is
    // asked again while the box is still on the screen. In the run with "0" the menu really is
    // drawn anew.
    const MenuRun runs[] = {
        {"2\rxQ\r", {"menu", "fallout", "menu", "closing"}},
        {"3\rxQ\r", {"menu", "prompt dose", "menu", "closing"}},
        {"4\rxxxxQ\r", concat({{"menu"}, kDiscussion, {"menu", "closing"}})},
        {"5\rxQ\r", {"menu", "other parameters", "menu", "closing"}},
        {"1\r20\r\rQ\r", {"menu", "yield", "windspeed", "menu", "closing"}},
        {"1,2\r5\rxQ\r", {"menu", "menu", "other parameters", "menu", "closing"}},
        {"0\r3\rx2\rxq\r", {"menu", "menu", "prompt dose", "menu", "fallout", "menu", "closing"}},
    };
    for (const MenuRun& run : runs) expectMenuRun(run);
}

// The loop works on the caller's scenario and result, so both can be checked after the program has
// ended. The yield of 1000 kt also changes the unit, and the fallout screen must show it as 1
// megaton, so a result that was not computed again would be noticed.
TEST(MenuLoop, ANewScenarioReplacesTheOldOneForLaterScreens) {
    FakePort port;
    port.type("1\r1000\r30\r2\rxQ\r");
    Console console(port);
    Scenario scenario{20, 15};
    EffectsResult result = effectsOf(scenario);
    expectNormalEnd(port, [&] { runMenu(console, scenario, result); });
    // This check has to stop the test when it fails, because entry 4 is read below.
    ASSERT_EQ(screenNames(port), (Names{"menu", "yield", "windspeed", "menu", "fallout", "menu", "closing"}));
    EXPECT_EQ(scenario.yieldKt, 1000.0f);
    EXPECT_EQ(scenario.windMph, 30.0f);
    EXPECT_EQ(result.yieldUnitText, " MEGATONS");
    EXPECT_TRUE(shows(port.waitScreens()[4], "EARLY FALLOUT FROM 1  MEGATONS WITH WS OF  30"))
        << screenName(port.waitScreens()[4]);
}

}  // namespace
}  // namespace kestravo
