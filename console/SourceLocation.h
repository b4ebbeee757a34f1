// Where in the program a call was made, for the fatal error report's address.
// A small stand-in for std::source_location, which not every compiler the
// project builds with provides yet.
#pragma once

namespace kestravo {

struct SourceLocation {
    const char* fileName = "";
    unsigned line = 0;

    static constexpr SourceLocation current(const char* file = __builtin_FILE(),
                                            unsigned line = __builtin_LINE()) {
        return {file, line};
    }
};

}  // namespace kestravo
