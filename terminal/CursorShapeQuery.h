// Asking the terminal which cursor shape it shows (a DECRQSS request for
// DECSCUSR), so that the program's end gives back the user's own shape.
//
// The answer is a control string, ESC P Ps $ r Pt ST, Pt being the setting
// as the terminal would be told it ("2 SP q"). The key decoder takes it out
// of the keyboard's bytes, like every control string, and hands over its
// body (what stands between ESC P and the terminator). Terminals disagree on
// which Ps means valid, so the answer is judged by Pt alone.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kestravo {

inline constexpr std::string_view kCursorShapeRequest = "\x1bP$q q\x1b\\";

// An answer's body is short: "1$r" and a shape such as "2 q". A longer body
// is some other string.
inline constexpr std::size_t kLongestShapeAnswer = 8;

// The shape (0 to 6) that a control string's body reports, when it is an
// answer to the request that reports one; nothing for a refusal ("0$r"),
// another setting or a shape no terminal knows.
std::optional<int> cursorShapeOfAnswer(std::string_view body);

// The sequence that gives the terminal back the shape it reported. A
// reported 1 is what kitty and xterm say for "as configured"; it goes back
// as 0, which both take as their configured shape, where 1 would force a
// blinking block.
std::string cursorShapeRestore(int reported);

}  // namespace kestravo
