// The command line's reports: the figures of each scenario of a request as
// the text for standard output. Every figure comes from the effects model the
// screens use; nothing here reads, writes or ends the program.
#pragma once

#include <string>

#include "report/CommandLine.h"

namespace kestravo {

struct Report {
    std::string output;   // for standard output
    std::string failure;  // otherwise the fatal error's message; the program's status is then 1
};

// The figures of every scenario of the request, in its format.
Report makeReport(const ReportRequest& request);

}  // namespace kestravo
