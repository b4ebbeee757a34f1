// The whole program (runProgram) over arbitrary key streams, against the
// in-memory console with redirected input, so the end of the keys ends the
// run.
//
// Every run ends through the program's own ends: status 0, or status 1 only
// through the fatal error report of the input running out inside an entry,
// with every key taken. Whenever the display is brought up to date the
// cursor lies on the screen (rows 1 to 25, columns 1 to 81). The standard
// library's bounds checks and the sanitizers catch any cell written off the
// screen and anything undefined; a run that never ends is the fuzzer's
// time-out.
#include <string>

#include "FuzzBytes.h"
#include "interactive/Program.h"
#include "console/Console.h"
#include "support/FakePort.h"

namespace {

using kestravo::fuzz::Bytes;
using kestravo::fuzz::check;

// Inputs longer than this add nothing but time: a run of this many keys
// already goes through every screen and dialogue several times.
constexpr std::size_t kMaxKeys = 1500;

class CheckedPort : public kestravo::FakePort {
public:
    CheckedPort() : FakePort(/*redirected=*/true) {}

    void present(const kestravo::Screen& screen, kestravo::Moment moment) override {
        checkCursor(screen);
        FakePort::present(screen, moment);
    }
    void finish(const kestravo::Screen& screen, int status) override {
        checkCursor(screen);
        ++finishes;
        FakePort::finish(screen, status);
    }
    int finishes = 0;

private:
    static void checkCursor(const kestravo::Screen& screen) {
        check(screen.cursorRow() >= 1 && screen.cursorRow() <= kestravo::kRows && screen.cursorCol() >= 1 &&
                  screen.cursorCol() <= kestravo::kCols + 1,
              "the cursor lies on the screen", [&] {
                  return std::string(std::to_string(screen.cursorRow()) + "," +
                                     std::to_string(screen.cursorCol()));
              });
    }
};

bool screenShows(const kestravo::Screen& screen, std::string_view text) {
    for (int row = 1; row <= kestravo::kRows; ++row)
        if (screen.rowText(row).find(text) != std::string::npos) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Bytes in(data, size);
    CheckedPort port;
    port.setInitialCursor(1 + in.byte() % kestravo::kRows, 1 + in.byte() % kestravo::kCols);
    for (std::size_t keys = 0; !in.empty() && keys < kMaxKeys; ++keys) port.key(kestravo::fuzz::nextKey(in));

    int status = -1;
    try {
        kestravo::Console console(port);
        kestravo::runProgram(console);
    } catch (const kestravo::ProgramExit& exit) {
        status = exit.status;
    }
    check(port.finishes == 1 && port.exitStatus() == status,
          "the terminal is given back once, with the exit status");
    check(status == 0 || status == 1, "the exit status is 0 or 1",
          [&] { return std::string(std::to_string(status)); });
    if (status == 1) {
        check(port.keysLeft() == 0 && screenShows(port.screen(), "Input past end of file in module KESTRAVO"),
              "status 1 only when the keys run out inside an entry");
    }
    return 0;
}
