// The terminal port: what turns the screen model into a display and bytes
// from the user into keys. The Console talks to the user through this small
// interface only, so the same Console runs on a real terminal, on redirected
// standard input and on an in-memory fake in tests.
#pragma once

#include <chrono>
#include <string_view>
#include <utility>

#include "console/Key.h"
#include "console/Screen.h"

namespace kestravo {

// Why the Console brings the display up to date: a port that writes
// transcripts takes a snapshot when a wait begins, not at every entry key.
enum class Moment {
    KeyWait,     // a key wait (waitForKey, promptAnyKey, the closing wait) begins
    EntryStart,  // a line entry begins waiting for its first key
    EntryKey,    // the line editor waits for its next key
    Poll,        // a non-blocking key poll
    Exit,        // the program ends
};

// True when the program starts to wait for the user: the moments a
// transcript or a test takes the screen at.
constexpr bool beginsWait(Moment moment) { return moment == Moment::KeyWait || moment == Moment::EntryStart; }

class Port {
public:
    virtual ~Port() = default;

    // Where the terminal's cursor stands when the program starts (row, column).
    virtual std::pair<int, int> initialCursor() = 0;

    // Brings the display up to date with the screen model: cells, cursor
    // position and cursor shape.
    virtual void present(const Screen& screen, Moment moment) = 0;

    // Rings the bell.
    virtual void bell() = 0;

    // The next waiting key, without waiting: Key::Kind::None when nothing is
    // waiting, Key::Kind::EndOfInput once redirected input has run out.
    virtual Key poll() = 0;
    // The next key, blocking until one comes (or input ends).
    virtual Key wait() = 0;
    // Drops every key already typed.
    virtual void discardTyped() = 0;
    // Waits for the given time (the short pauses before a final key wait).
    virtual void pause(std::chrono::milliseconds duration) = 0;

    // True when keys come from redirected standard input rather than a keyboard.
    virtual bool inputRedirected() const = 0;

    // The program is ending through its fatal error report, which carries
    // this message (UTF-8). A port whose screen may be watched by nobody
    // can say why elsewhere as well; by default nothing more happens.
    virtual void fatalErrorReported(std::string_view /*message*/) {}

    // The program ends with this status: the display is final and the
    // terminal is given back as it was found. Called once, just before exit.
    virtual void finish(const Screen& screen, int status) = 0;
};

}  // namespace kestravo
