// The one exception the library throws: a question it refuses (a yield of 0
// or of 200000 kt and more, a windspeed outside 8 to 45 mph, a time before
// half an hour, ...). what() is one line naming the value and what is
// wanted, the command line's own message for the same value.
#pragma once

#include <stdexcept>
#include <string>

#include "kestravo/Export.h"

namespace kestravo::api {

class KESTRAVO_API Error : public std::invalid_argument {
public:
    explicit Error(const std::string& message);
    ~Error() override;
};

}  // namespace kestravo::api
