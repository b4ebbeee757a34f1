// The four pages of the brief discussion of weapon effects.
// Each page is drawn whole through the Console, from a cleared screen, and
// waits for a key; it returns once the last page's wait has seen a key.
#pragma once

namespace kestravo {

class Console;

void showDiscussionScreens(Console& console);

}  // namespace kestravo
