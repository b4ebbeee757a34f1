"""Helpers for the tests that drive the program on a pseudo-terminal of their
own, reading what it writes and writing what a terminal would send."""

import fcntl
import os
import select
import signal
import struct
import subprocess
import termios
import time

CURSOR_QUERY = b"\x1b[6n"
TITLE_END = b"HIT RETURN TO CONTINUE"
YIELD_PROMPT = b"WHAT IS THE YIELD IN KILOTONS TO BE CALCULATED FOR ? "


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def read_for(fd, seconds, until=None):
    """Bytes from the terminal for that long, or until `until` shows up."""
    data = b""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline and not (until and until in data):
        ready, _, _ = select.select([fd], [], [], max(0.0, deadline - time.monotonic()))
        if not ready:
            continue
        try:
            chunk = os.read(fd, 4096)
        except OSError:
            break
        if not chunk:
            break
        data += chunk
    return data


def shim_path(binary, name):
    """A test-only library built beside the program."""
    path = os.path.join(os.path.dirname(os.path.abspath(binary)), "kestravo_%s.so" % name)
    check(os.path.exists(path), "no %s beside the program (build the kestravo_%s target)" % (path, name))
    return path


def built_with_asan(binary):
    with open(binary, "rb") as f:
        return b"__asan_init" in f.read()


def describe(outcome):
    kind, value = outcome
    return "ended by %s" % signal.Signals(value).name if kind == "signal" else "exit status %d" % value


class PtyProgram:
    """The program on a pseudo-terminal of 80x25 that this script holds.

    controlling: the terminal is the program's controlling terminal (it
    leads a session of its own either way). nonblocking: the program's
    descriptors of the terminal are in non-blocking mode. answer_cursor:
    the script answers the program's cursor position query with row 1,
    column 1 as a terminal would; otherwise the test answers it itself."""

    def __init__(self, binary, controlling=True, nonblocking=False, env=None, answer_cursor=True, argv=None):
        self.master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        self.slave_name = os.ttyname(slave)
        # A descriptor of the terminal this script keeps, to see its settings.
        self.watch = os.open(self.slave_name, os.O_RDWR | os.O_NOCTTY)
        self.before = termios.tcgetattr(self.watch)
        given = slave
        if nonblocking:
            given = os.open(self.slave_name, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
        full_env = dict(os.environ, TERM="xterm", LANG="C.UTF-8", LC_ALL="C.UTF-8")
        full_env.update(env or {})

        def session():
            os.setsid()
            if controlling:
                fcntl.ioctl(0, termios.TIOCSCTTY, 0)

        self.proc = subprocess.Popen(argv or [binary], stdin=given, stdout=given, stderr=given, env=full_env,
                                     preexec_fn=session, close_fds=True)
        os.close(slave)
        if given != slave:
            os.close(given)
        self.answer_cursor = answer_cursor
        self.output = b""
        self.outcome = None

    # --- reading and writing --------------------------------------------

    def read(self, seconds, until=None):
        """What the program writes for that long, or until `until` shows up
        in everything it wrote; the new bytes."""
        start = len(self.output)
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline and not (until and until in self.output[start:]):
            ready, _, _ = select.select([self.master], [], [], max(0.0, deadline - time.monotonic()))
            if not ready:
                continue
            try:
                chunk = os.read(self.master, 65536)
            except OSError:
                break
            if not chunk:
                break
            before = len(self.output)
            self.output += chunk
            if self.answer_cursor and CURSOR_QUERY in self.output[max(0, before - 3):]:
                os.write(self.master, b"\x1b[1;1R")
        return self.output[start:]

    def read_until(self, text, seconds=5.0):
        new = self.read(seconds, until=text)
        check(text in new, "never came: %r; the program wrote last: %r" % (text, self.output[-300:]))
        return new

    def send(self, data):
        os.write(self.master, data)

    def queued_output(self):
        """Bytes the program wrote that this script has not read yet."""
        return struct.unpack("i", fcntl.ioctl(self.master, termios.FIONREAD, b"\0\0\0\0"))[0]

    def fill_output(self, seconds=10.0):
        """Stops reading and has the program repaint (SIGWINCH) until it
        waits for the terminal to take its bytes."""
        deadline = time.monotonic() + seconds
        last, steady = -1, 0
        while steady < 5:
            check(time.monotonic() < deadline, "the output never filled (%d bytes queued)" % self.queued_output())
            self.signal(signal.SIGWINCH)
            time.sleep(0.05)
            queued = self.queued_output()
            steady = steady + 1 if queued == last and self.state() == "S" else 0
            last = queued
        return last

    # --- the process ----------------------------------------------------

    def signal(self, signum):
        # Not Popen.send_signal, which would reap the process first.
        os.kill(self.proc.pid, signum)

    def state(self):
        with open("/proc/%d/stat" % self.proc.pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0]

    def wait_state(self, wanted, seconds=5.0):
        deadline = time.monotonic() + seconds
        while self.state() not in wanted:
            if time.monotonic() > deadline:
                return False
            time.sleep(0.01)
        return True

    def wait_exit(self, seconds=5.0):
        """("exit", status) or ("signal", number), or None while it runs."""
        deadline = time.monotonic() + seconds
        while self.outcome is None and time.monotonic() < deadline:
            pid, status = os.waitpid(self.proc.pid, os.WNOHANG)
            if pid:
                self.proc.returncode = status
                if os.WIFSIGNALED(status):
                    self.outcome = ("signal", os.WTERMSIG(status))
                else:
                    self.outcome = ("exit", os.WEXITSTATUS(status))
            else:
                time.sleep(0.01)
        return self.outcome

    def settings_back(self):
        return termios.tcgetattr(self.watch) == self.before

    def hang_up(self):
        """Closes the terminal's other side, as a terminal emulator that
        goes away does."""
        os.close(self.master)
        self.master = -1

    def close(self):
        if self.wait_exit(0) is None:
            self.signal(signal.SIGKILL)
            self.wait_exit(5.0)
        for fd in (self.master, self.watch):
            if fd >= 0:
                os.close(fd)
        self.master = self.watch = -1

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False
