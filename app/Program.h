// The program driver: the start-up sequence, then the menu.
#pragma once

namespace kestravo {

class Console;
struct Scenario;
struct EffectsResult;

// The start-up sequence, then the menu; ends the program inside the menu.
[[noreturn]] void runProgram(Console& console);
// The input dialogue and then the computing step: a new scenario and its figures.
void obtainScenario(Console& console, Scenario& scenario, EffectsResult& result);

}  // namespace kestravo
