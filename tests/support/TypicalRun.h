// The typical run of the program, on the in-memory port: for the tests and
// the benchmarks that follow it.
#pragma once

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "interactive/Program.h"
#include "console/Console.h"
#include "support/FakePort.h"

namespace kestravo::testing {

// The title's key, 20 kt, the default windspeed, the seven start-up
// screens, menu 2 and its key, Q, and a key for the closing wait: the keys
// every test, benchmark and script of the typical run reads, read once.
inline const std::string& typicalRunKeys() {
    static const std::string keys = [] {
        const char* const path = KESTRAVO_SOURCE_DIR "/tests/scripts/fixtures/typical_run.keys";
        std::ifstream in(path, std::ios::binary);
        std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (text.empty()) throw std::runtime_error(std::string("no keys in ") + path);
        return text;
    }();
    return keys;
}

// Types the typical run into `port` and runs the program on it to its end;
// gives the exit status.
inline int runTypical(FakePort& port) {
    port.type(typicalRunKeys());
    try {
        Console console(port);
        runProgram(console);
    } catch (const ProgramExit& exit) {
        return exit.status;
    }
}

}  // namespace kestravo::testing
