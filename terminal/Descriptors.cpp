#include "terminal/Descriptors.h"

#include <fcntl.h>
#include <linux/kd.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

#include <cstdio>

#include "console/Screen.h"

namespace kestravo {

using std::chrono::milliseconds;

milliseconds steadyNow() {
    return std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
}
// Blocks until fd can be read or the deadline passes (signals do not cut the
// wait short); true when it can be read.
bool readableBefore(int fd, milliseconds deadline) {
    for (milliseconds left = deadline - steadyNow(); left.count() > 0; left = deadline - steadyNow()) {
        pollfd pfd{fd, POLLIN, 0};
        const int ready = ::poll(&pfd, 1, int(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        return ready > 0;
    }
    return false;
}
// The Linux console's own cursor forms only on a Linux virtual console, which
// alone answers the keyboard type request. TERM says nothing for sure: other
// terminals run with TERM=linux too, and take CSI ? N c for a device
// attributes request whose answer would reach the shell after the program.
CursorShapeDialect cursorDialectOf(int fd) {
    char keyboardType = 0;
    if (ioctl(fd, KDGKBTYPE, &keyboardType) == 0) return CursorShapeDialect::LinuxConsole;
    return CursorShapeDialect::Decscusr;
}
// The raw mode: every key byte comes as it is typed, nothing is echoed and
// no key acts on the process.
termios rawMode(termios mode) {
    mode.c_iflag &= ~tcflag_t(BRKINT);  // a break condition sends no SIGINT
    mode.c_iflag &= ~tcflag_t(ICRNL);   // Enter stays 13
    mode.c_iflag &= ~tcflag_t(INPCK);   // no parity checking
    mode.c_iflag &= ~tcflag_t(ISTRIP);  // all 8 bits of each byte
    mode.c_iflag &= ~tcflag_t(IXON);    // Ctrl+S and Ctrl+Q are keys, not flow control
    mode.c_oflag &= ~tcflag_t(OPOST);   // bytes go out as written: LF is a plain line feed
    mode.c_cflag |= tcflag_t(CS8);      // 8-bit characters
    mode.c_lflag &= ~tcflag_t(ECHO);    // the program echoes what it wants itself
    mode.c_lflag &= ~tcflag_t(ICANON);  // bytes come at once, not a line at a time
    mode.c_lflag &= ~tcflag_t(IEXTEN);  // Ctrl+V and Ctrl+O are keys
    mode.c_lflag &= ~tcflag_t(ISIG);    // Ctrl+C and Ctrl+Z are keys (3 and 26), not signals
    mode.c_cc[VMIN] = 1;                // a read returns once a byte is there (after poll says so)
    mode.c_cc[VTIME] = 0;
    return mode;
}

// A terminal used for output only (keys come from redirected input): typing
// on it must not garble the screen, and Ctrl+C still interrupts.
termios quietMode(termios mode) {
    mode.c_lflag &= ~tcflag_t(ECHO);
    mode.c_lflag &= ~tcflag_t(ICANON);
    return mode;
}
// The window's rows and columns; 25x80 when the terminal does not say.
std::pair<int, int> windowSizeOf(int fd) {
    winsize size{};
    if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        return {size.ws_row, size.ws_col};
    }
    return {kRows, kCols};
}
// Output that can block (a terminal, a pipe) gets a description of the
// port's own that never blocks, so that a wait for its reader can end at a
// signal: the one the process was given is shared with the shell and keeps
// its mode. Where none can be opened the output is written as it is.
int ownWriter(int fd, bool tty) {
    struct stat st {};
    if (fstat(fd, &st) != 0 || !(tty || S_ISFIFO(st.st_mode))) return fd;
    char path[32];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    const int own = ::open(path, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    return own >= 0 ? own : fd;
}
bool writeFully(int fd, std::string_view bytes) {
    return writeEvery(fd, bytes, [fd] {
        pollfd pfd{fd, POLLOUT, 0};
        ::poll(&pfd, 1, -1);
        return true;
    });
}

}  // namespace kestravo
