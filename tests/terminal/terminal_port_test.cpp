// The terminal port on a pseudo-terminal of its own, from its start to its
// end, with the answers a terminal gives to its start-up requests already
// waiting: everything it writes must be understood by the test terminal, the
// keypad must be in application mode while it runs and back in normal mode
// after, and the cursor's shape must be the one the terminal reported, or
// never touched where it reported none.
#include "terminal/TerminalPort.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/TestTerminal.h"

namespace kestravo {
namespace {

using testing::Terminal;

struct Pty {
    int master = -1;
    int slave = -1;
    ~Pty() {
        if (slave >= 0) ::close(slave);
        if (master >= 0) ::close(master);
    }
};

// An 80x25 pseudo-terminal in raw mode, so that nothing written to it is echoed.
void openPty(Pty& pty) {
    pty.master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(pty.master, 0);
    ASSERT_EQ(::grantpt(pty.master), 0);
    ASSERT_EQ(::unlockpt(pty.master), 0);
    pty.slave = ::open(::ptsname(pty.master), O_RDWR | O_NOCTTY);
    ASSERT_GE(pty.slave, 0);
    termios mode{};
    ASSERT_EQ(tcgetattr(pty.slave, &mode), 0);
    cfmakeraw(&mode);
    ASSERT_EQ(tcsetattr(pty.slave, TCSANOW, &mode), 0);
    winsize size{};
    size.ws_row = kRows;
    size.ws_col = kCols;
    ASSERT_EQ(ioctl(pty.slave, TIOCSWINSZ, &size), 0);
}

// What the port has written so far.
std::string written(int master) {
    std::string bytes;
    pollfd pfd{master, POLLIN, 0};
    while (::poll(&pfd, 1, 50) > 0) {
        char chunk[4096];
        const ssize_t n = ::read(master, chunk, sizeof chunk);
        if (n <= 0) break;
        bytes.append(chunk, std::size_t(n));
    }
    return bytes;
}

TEST(TerminalPortOnAPty, KeypadAndCursorShapeFromStartToEnd) {
    struct Case {
        const char* what;
        std::string answers;  // waiting before the port starts
        std::pair<int, int> position;
        std::optional<int> shapeAtEnd;  // none: the terminal was never told a shape
    };
    const std::vector<Case> cases = {
        {"a steady underline reported", "\x1bP1$r4 q\x1b\\\x1b[3;7R", {3, 7}, 4},
        {"a steady bar reported, ended by BEL", "\x1bP1$r6 q\a\x1b[3;7R", {3, 7}, 6},
        {"8-bit answers (DCS, ST, CSI in octal)", "\2201$r4 q\234\2333;7R", {3, 7}, 4},
        {"as configured (1): its default back", "\x1bP1$r1 q\x1b\\\x1b[1;1R", {1, 1}, 0},
        {"the shape request refused", "\x1bP0$r\x1b\\\x1b[5;2R", {5, 2}, std::nullopt},
        {"no answer about the shape", "\x1b[2;9R", {2, 9}, std::nullopt},
        {"no answer at all", "", {1, 1}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pty pty;
        openPty(pty);
        if (::testing::Test::HasFatalFailure()) return;
        ASSERT_EQ(::write(pty.master, c.answers.data(), c.answers.size()), ssize_t(c.answers.size()));
        Terminal term(kRows, kCols);
        {
            TerminalPort port(pty.slave, pty.slave);
            EXPECT_EQ(port.initialCursor(), c.position);
            term.feed(written(pty.master));
            EXPECT_TRUE(term.keypadApplication()) << "while running";
            EXPECT_FALSE(term.autowrap()) << "while running";
            EXPECT_EQ(term.requests(), (std::vector<std::string>{"cursor shape", "position"}));
        }
        term.feed(written(pty.master));
        EXPECT_FALSE(term.keypadApplication()) << "after the end";
        EXPECT_TRUE(term.autowrap()) << "after the end";
        EXPECT_TRUE(term.cursorVisible()) << "after the end";
        EXPECT_EQ(term.cursorShape(), c.shapeAtEnd);
        EXPECT_TRUE(term.faults().empty()) << term.faults().front();
    }
}

}  // namespace
}  // namespace kestravo
