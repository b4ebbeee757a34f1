// Signals while the program holds a terminal.
//
// The signals that end, stop or resize the program only note their arrival
// and wake the port's wait loops through a self-pipe; the loops then give the
// terminal back (or repaint) in ordinary code. The fatal signals (a crash)
// cannot wait for a loop: their handler restores the terminal with one
// async-signal-safe write of a prepared reset string and one tcsetattr, then
// lets the signal take its default action.
#pragma once

#include <termios.h>

#include <string_view>

namespace kestravo::terminal_signals {

// What arrived since the last look.
struct Pending {
    int endSignal = 0;     // SIGTERM, SIGHUP, SIGINT or SIGQUIT: the program must end
    bool stop = false;     // SIGTSTP: give the terminal back and stop
    bool resumed = false;  // SIGCONT: the program was continued
    bool resized = false;  // SIGWINCH
};

// SIGPIPE ignored: a write to a closed pipe reports EPIPE instead.
void ignoreBrokenPipe();
// Installs the handlers (once), for a process that holds a terminal.
void install();
// The read end of the self-pipe: readable when a signal has arrived.
int wakeFd();
// Takes what arrived, emptying the self-pipe.
Pending take();

// What the fatal-signal handler restores: the terminal settings of `fd` and
// the bytes written to `outFd` first. A negative fd leaves that part out.
// The bytes are copied (at most 255 of them).
void setCrashRestore(int fd, const termios* original, int outFd, std::string_view bytes);
// The bytes prepared by the last setCrashRestore, for the ways out that must
// not allocate (memory may have run out).
std::string_view restoreBytes();

// Ends the process by the signal's default action (the parent sees the
// signal as the cause). Never returns.
[[noreturn]] void endBy(int signal);
// Stops the process as SIGTSTP's default action would, and by SIGSTOP
// where that action does nothing (an orphaned process group): the stop was
// asked for. Returns once the process is continued, at once when it was
// continued since the stop was taken.
void stopSelf();

}  // namespace kestravo::terminal_signals
