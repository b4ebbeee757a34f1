// The file descriptors and terminal modes the terminal port is built on:
// waits, the raw and quiet modes, the window size, a non-blocking writer of
// the port's own, and writing every byte.
#pragma once

#include <termios.h>

#include <cerrno>
#include <chrono>
#include <string_view>
#include <utility>

#include <unistd.h>

#include "terminal/Renderer.h"

namespace kestravo {

// The steady clock, in milliseconds.
std::chrono::milliseconds steadyNow();

// Blocks until fd can be read or the deadline passes (signals do not cut the
// wait short); true when it can be read.
bool readableBefore(int fd, std::chrono::milliseconds deadline);

// The Linux console's own cursor forms only on a Linux virtual console, which
// alone answers the keyboard type request. TERM says nothing for sure: other
// terminals run with TERM=linux too, and take CSI ? N c for a device
// attributes request whose answer would reach the shell after the program.
CursorShapeDialect cursorDialectOf(int fd);

// The raw mode: every key byte comes as it is typed, nothing is echoed and
// no key acts on the process.
termios rawMode(termios mode);

// A terminal used for output only (keys come from redirected input): typing
// on it must not garble the screen, and Ctrl+C still interrupts.
termios quietMode(termios mode);

// The window's rows and columns; 25x80 when the terminal does not say.
std::pair<int, int> windowSizeOf(int fd);

// Output that can block (a terminal, a pipe) gets a description of the
// port's own that never blocks, so that a wait for its reader can end at a
// signal: the one the process was given is shared with the shell and keeps
// its mode. Where none can be opened the output is written as it is.
int ownWriter(int fd, bool tty);

// Writes every byte to fd, waiting for its reader when it takes none; false
// with errno set when the output failed. For the command line's streams.
bool writeFully(int fd, std::string_view bytes);

// Writes every byte, across partial writes and interruptions. When the
// reader takes none, `awaitRoom()` waits for it and says whether to go on.
// False with errno set when the output failed, or when the wait gave up.
template <typename AwaitRoom>
bool writeEvery(int fd, std::string_view bytes, AwaitRoom awaitRoom) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(std::size_t(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!awaitRoom()) return false;
        } else {
            if (n == 0) errno = EIO;
            return false;
        }
    }
    return true;
}

}  // namespace kestravo
