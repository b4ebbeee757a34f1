// The body of the terminal's answer to the cursor shape request (what the
// key decoder found between ESC P and the string's end), and the sequence
// that gives the reported shape back.
#include "terminal/CursorShapeQuery.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kestravo {
namespace {

TEST(CursorShapeQuery, TheShapeAnAnswerReports) {
    struct Case {
        std::string body;
        std::optional<int> shape;
    };
    const std::vector<Case> cases = {
        {"1$r2 q", 2},
        {"1$r6 q", 6},
        {"0$r4 q", 4},  // valid by DEC's digit
        {"1$r q", 0},   // no number: the default
        {"1$r1 q", 1},
        {"0$r", std::nullopt},  // refused
        {"1$r", std::nullopt},
        {"1$r7 q", std::nullopt},   // no such shape
        {"1$r12 q", std::nullopt},  // nor this
        {"1$r2 m", std::nullopt},   // another setting
        {"1$r2q", std::nullopt},
        {"2$r2 q", std::nullopt},
        {"1$q2 q", std::nullopt},
        {"1$r2 q ", std::nullopt},
        {"1$r   2 q", std::nullopt},  // longer than an answer
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(cursorShapeOfAnswer(c.body), c.shape) << '"' << c.body << '"';
}

TEST(CursorShapeQuery, TheReportedShapeGoesBackButOneGoesBackAsTheDefault) {
    EXPECT_EQ(cursorShapeRestore(0), "\x1b[0 q");
    EXPECT_EQ(cursorShapeRestore(1), "\x1b[0 q");  // "as configured" in kitty and xterm
    EXPECT_EQ(cursorShapeRestore(2), "\x1b[2 q");
    EXPECT_EQ(cursorShapeRestore(4), "\x1b[4 q");
    EXPECT_EQ(cursorShapeRestore(6), "\x1b[6 q");
}

}  // namespace
}  // namespace kestravo
