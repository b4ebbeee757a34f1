// The entry dialogue: the prompt, "? " and the line editor on the screen,
// then the finished line read as a number or a text; a refused line gets its
// message, "Redo from start" and the prompt again. Ctrl+C and Ctrl+Break end
// the program ("*Break*"), and so does the end of redirected input.
#pragma once

#include <string>
#include <string_view>

namespace kestravo {

class Console;

float askNumber(Console& console, std::string_view prompt);
std::string askText(Console& console, std::string_view prompt);

}  // namespace kestravo
