// The program's exit statuses, and the report of a lost output, which ends
// the program with the failure status.
#pragma once

#include <cstring>
#include <string>

namespace kestravo {

inline constexpr int kExitOk = 0;       // a normal end, a break key, a closed pipe
inline constexpr int kExitFailure = 1;  // a fatal error, or output that could not be written
inline constexpr int kExitUsage = 2;    // a bad command line

// The line (without its newline) that tells standard error why the output
// failed; `error` is the errno of the failed write.
inline std::string outputFailedLine(int error) {
    return std::string("kestravo: output failed: ") + std::strerror(error);
}

}  // namespace kestravo
