// The command line of a test: the arguments after the program's name.
#pragma once

#include <string>
#include <vector>

#include "request/CommandLine.h"

namespace kestravo::testing {

inline CommandLineReading readArgs(const std::vector<std::string>& args) {
    std::vector<const char*> argv{"kestravo"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    return readCommandLine(int(argv.size()) - 1, argv.data());
}

}  // namespace kestravo::testing
