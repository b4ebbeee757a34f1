// The four pages of the brief discussion of weapon effects.
// It draws the whole screen through the Console, from a cleared screen, and
// returns once its key wait has seen a key.
#pragma once

namespace kestravo {

class Console;

void showDiscussionScreens(Console& console);

}  // namespace kestravo
