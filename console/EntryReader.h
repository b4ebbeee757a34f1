// Reading a finished line entry as a number or as a text.
//
// These are the rules the line editor's caller applies once Enter has been
// pressed: they decide whether the typed line is a valid value and, if not,
// whether the refusal carries a message ("Overflow", "Type mismatch") before
// the "Redo from start". They touch no screen and keep no state.
#pragma once

#include <string>
#include <string_view>

namespace kestravo {

// Entries are code page 437 bytes, as typed.
struct NumberReading {
    // Value: accepted. Redo: refused with only "Redo from start". Overflow and
    // TypeMismatch: refused, with "Overflow" or "Type mismatch" written before
    // "Redo from start" (the caller writes the messages).
    enum class Outcome { Value, Redo, Overflow, TypeMismatch };
    Outcome outcome = Outcome::Value;
    float value = 0;  // valid when outcome == Value
    // The same before it was rounded to single precision: the decimal in
    // double precision (0 for a zero), or the whole number of &H and &O.
    double exact = 0;
};

// One number: a decimal number (blanks ignored anywhere in it, optional sign,
// digits with at most one point, optional E/D exponent), or &H hexadecimal,
// &O or & octal; then at most one type mark ("!", "#", "%", "&") and blanks.
// The decimal value is rounded to double precision and then to single.
NumberReading readNumberEntry(std::string_view entry);

// What a refused number entry says before "Redo from start": "Overflow",
// "Type mismatch", or "" (nothing); nullptr for an accepted one.
const char* refusalMessage(NumberReading::Outcome outcome);

struct TextReading {
    bool accepted = false;
    std::string value;  // code page 437 bytes; valid when accepted
};

// One text: leading blanks skipped; a double-quoted text keeps everything up
// to the closing quote, after which only blanks may follow; an unquoted text
// runs to the end with trailing spaces removed, and a comma refuses it.
TextReading readTextEntry(std::string_view entry);

}  // namespace kestravo
