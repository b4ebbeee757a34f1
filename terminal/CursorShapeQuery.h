// Asking the terminal which cursor shape it shows (a DECRQSS request for
// DECSCUSR), so that the program's end gives back the user's own shape:
// `ESC [ 0 SP q` is "the default" in some terminals but a blinking block in
// others, which would turn a steady cursor into a blinking one.
//
// The answer is ESC P Ps $ r Pt ESC \, Pt being the setting as the terminal
// would be told it ("2 SP q"). Terminals disagree on which Ps means valid, so
// the answer is judged by Pt alone.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kestravo {

inline constexpr std::string_view kCursorShapeRequest = "\x1bP$q q\x1b\\";

// What the bytes at the front amount to as an answer to the request.
struct CursorShapeAnswer {
    enum class Kind {
        None,      // not an answer
        Partial,   // the start of one: all the bytes there are
        Complete,  // a whole answer of `length` bytes
    };
    Kind kind = Kind::None;
    std::size_t length = 0;
    std::optional<int> shape;  // of a complete answer: the shape it reports, if it reports one
};
CursorShapeAnswer cursorShapeAnswerAt(std::string_view bytes);

// Finds a complete answer in `bytes`, removes it and returns it.
std::optional<CursorShapeAnswer> takeCursorShapeAnswer(std::string& bytes);

// The sequence that gives the terminal back the shape it reported; with no
// shape reported, its default (ESC [ 0 SP q).
std::string cursorShapeRestore(std::optional<int> reported);

}  // namespace kestravo
