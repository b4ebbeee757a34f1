// The terminal's answer to the cursor shape request, read from the bytes it
// sends: whole, cut short, or something else that starts the same way.
#include "terminal/CursorShapeQuery.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kestravo {
namespace {

using Kind = CursorShapeAnswer::Kind;

TEST(CursorShapeQuery, AnswersAndWhatTheyReport) {
    struct Case {
        std::string bytes;
        Kind kind;
        std::size_t length;
        std::optional<int> shape;
    };
    const std::vector<Case> cases = {
        {"\x1bP1$r2 q\x1b\\", Kind::Complete, 10, 2},
        {"\x1bP1$r6 q\x1b\\typed", Kind::Complete, 10, 6},
        {"\x1bP0$r4 q\x1b\\", Kind::Complete, 10, 4},         // valid by DEC's digit
        {"\x1bP1$r q\x1b\\", Kind::Complete, 9, 0},           // no number: the default
        {"\x1bP0$r\x1b\\", Kind::Complete, 7, std::nullopt},  // refused
        {"\x1bP1$r7 q\x1b\\", Kind::Complete, 10, std::nullopt},
        {"\x1bP1$r2 m\x1b\\", Kind::Complete, 10, std::nullopt},  // another setting
        {"\x1bP1$r12 q\x1b\\", Kind::Complete, 11, std::nullopt},
        {"\x1bPq", Kind::None, 0, std::nullopt},  // Alt+P, then q
        {"\x1bP2$r", Kind::None, 0, std::nullopt},
        {"\x1bP1$r2 q\x1bx", Kind::None, 0, std::nullopt},
        {"\x1bP1$r2\r", Kind::None, 0, std::nullopt},
        {"\x1bP1$r" + std::string(20, '1'), Kind::None, 0, std::nullopt},
        {"\x1b[2 q", Kind::None, 0, std::nullopt},
        {"\x1b", Kind::None, 0, std::nullopt},  // a lone Esc is a key
    };
    for (const Case& c : cases) {
        const CursorShapeAnswer answer = cursorShapeAnswerAt(c.bytes);
        EXPECT_EQ(answer.kind, c.kind) << c.bytes.substr(1);
        EXPECT_EQ(answer.length, c.length) << c.bytes.substr(1);
        EXPECT_EQ(answer.shape, c.shape) << c.bytes.substr(1);
    }
    // Every cut of a whole answer after its ESC P is the start of one.
    const std::string whole = "\x1bP1$r2 q\x1b\\";
    for (std::size_t n = 2; n < whole.size(); ++n)
        EXPECT_EQ(cursorShapeAnswerAt(whole.substr(0, n)).kind, Kind::Partial) << n << " bytes";
}

TEST(CursorShapeQuery, TakenFromAmongOtherBytes) {
    std::string bytes = "a\x1bPq\x1bP1$r4 q\x1b\\b";
    const auto answer = takeCursorShapeAnswer(bytes);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->shape, 4);
    EXPECT_EQ(bytes, "a\x1bPqb");
    std::string partial = "\x1bP1$r4 q";
    EXPECT_FALSE(takeCursorShapeAnswer(partial));
    EXPECT_EQ(partial, "\x1bP1$r4 q");
}

}  // namespace
}  // namespace kestravo
