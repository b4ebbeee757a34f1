// Golden screens: every report screen for a set of scenarios, and the four
// discussion pages, compared row by row with the fixtures in fixtures/.
// The fixtures are assembled by fixtures/make_fixtures.py from the screens'
// fixed texts and the figures worked out from the scaling laws; they are not
// captured from the program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/Console.h"
#include "support/FakePort.h"
#include "model/Effects.h"
#include "model/Scenario.h"
#include "screens/DiscussionScreens.h"
#include "screens/FalloutScreen.h"
#include "screens/OtherParametersScreen.h"
#include "screens/PromptDoseScreen.h"
#include "support/ConsoleTesting.h"

namespace kestravo {
namespace {

using namespace kestravo::testing;

// Leaves something on every row, so a screen that forgets to clear shows it.
void scribble(Console& console) {
    for (int row = 1; row <= kWindowRows; ++row) {
        console.locate(row, 1);
        console.print(std::string(80, '@'), PrintEnd::Stay);
    }
}

enum class Report { PromptDose, Fallout, OtherParameters };

struct GoldenCase {
    Report report;
    float yieldKt;
    float windMph;
    const char* fixture;
};

void showReport(Console& console, Report report, const Scenario& scenario, const EffectsResult& result) {
    switch (report) {
    case Report::PromptDose:
        showPromptDoseScreen(console, result);
        break;
    case Report::Fallout:
        showFalloutScreen(console, scenario, result);
        break;
    case Report::OtherParameters:
        showOtherParametersScreen(console, scenario, result);
        break;
    }
}

class ReportGolden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(ReportGolden, WholeScreenMatchesFixture) {
    const GoldenCase& c = GetParam();
    const Scenario scenario{c.yieldKt, c.windMph};
    const EffectsResult result = effectsOf(scenario);
    FakePort port;
    port.type("x");
    Console console(port);
    scribble(console);
    showReport(console, c.report, scenario, result);
    EXPECT_EQ(port.keysLeft(), 0u);
    expectGoldenScreen(console.screen(), "screens/fixtures/" + std::string(c.fixture));
    // What the user saw while the screen waited is the same screen.
    expectGoldenScreen(port.screen(), "screens/fixtures/" + std::string(c.fixture));
}

constexpr GoldenCase kGoldenCases[] = {
    {Report::PromptDose, 1, 15, "promptdose-1kt-15mph.txt"},
    {Report::PromptDose, 20, 15, "promptdose-20kt-15mph.txt"},
    {Report::PromptDose, 1000, 45, "promptdose-1000kt-45mph.txt"},
    {Report::PromptDose, 1234, 15, "promptdose-1234kt-15mph.txt"},
    {Report::PromptDose, 12345, 15, "promptdose-12345kt-15mph.txt"},
    {Report::PromptDose, 0.5, 15, "promptdose-0.5kt-15mph.txt"},
    {Report::Fallout, 1, 15, "fallout-1kt-15mph.txt"},
    {Report::Fallout, 20, 15, "fallout-20kt-15mph.txt"},
    {Report::Fallout, 1000, 45, "fallout-1000kt-45mph.txt"},
    {Report::Fallout, 1234, 15, "fallout-1234kt-15mph.txt"},
    {Report::Fallout, 12345, 15, "fallout-12345kt-15mph.txt"},
    {Report::Fallout, 0.5, 15, "fallout-0.5kt-15mph.txt"},
    {Report::OtherParameters, 1, 15, "otherparams-1kt-15mph.txt"},
    {Report::OtherParameters, 20, 15, "otherparams-20kt-15mph.txt"},
    {Report::OtherParameters, 1000, 45, "otherparams-1000kt-45mph.txt"},
    {Report::OtherParameters, 1234, 15, "otherparams-1234kt-15mph.txt"},
    {Report::OtherParameters, 12345, 15, "otherparams-12345kt-15mph.txt"},
    {Report::OtherParameters, 0.5, 15, "otherparams-0.5kt-15mph.txt"},
};

std::string caseName(const ::testing::TestParamInfo<GoldenCase>& info) {
    std::string name = info.param.fixture;
    name = name.substr(0, name.find(".txt"));
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Screens, ReportGolden, ::testing::ValuesIn(kGoldenCases), caseName);

TEST(DiscussionGolden, EachPageMatchesFixture) {
    FakePort port;
    port.type("abcd");
    Console console(port);
    scribble(console);
    showDiscussionScreens(console);
    ASSERT_EQ(port.waitScreens().size(), 4u);
    for (int page = 1; page <= 4; ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        expectGoldenScreen(port.waitScreens()[std::size_t(page - 1)],
                           "screens/fixtures/discussion-page" + std::to_string(page) + ".txt");
    }
}

}  // namespace
}  // namespace kestravo
