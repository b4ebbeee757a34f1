// The main menu: the loop, and its pieces apart so that one pass can be
// driven on its own.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kestravo {

class Console;
struct Scenario;
struct EffectsResult;

// The menu choices that lead somewhere other than the closing screen.
enum class MenuChoice {
    NewScenario = 1,
    Fallout = 2,
    PromptDose = 3,
    Discussion = 4,
    OtherParameters = 5,
};

// Clears the screen and draws the menu box on rows 6 to 16.
void drawMenu(Console& console);
// Asks for the answer on row 24 and returns it as the line entry read it.
std::string readMenuAnswer(Console& console);
// True for the answers that quit: "Q" and "q".
bool isQuitAnswer(std::string_view answer);
// The choice an answer names, compared as text: "1" to "5" only.
std::optional<MenuChoice> menuChoiceOf(std::string_view answer);

// Menu passes for ever; the closing screen ends the program.
[[noreturn]] void runMenu(Console& console, Scenario& scenario, EffectsResult& result);

}  // namespace kestravo
