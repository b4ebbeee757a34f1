#include <gtest/gtest.h>

#include "console/Console.h"
#include "console/FakePort.h"

namespace kestravo {
namespace {

TEST(ConsoleText, EightyCharactersWithNewlineFillOneRow) {
    FakePort port;
    Console console(port);
    console.clear();
    console.print(std::string(80, 'x'), PrintEnd::Newline);
    EXPECT_EQ(console.screen().rowText(1), std::string(80, 'x'));
    EXPECT_EQ(console.screen().cursorRow(), 2);
    EXPECT_EQ(console.screen().cursorCol(), 1);
}

}  // namespace
}  // namespace kestravo
