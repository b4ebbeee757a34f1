"""A small helper for tests that drive a program in a real terminal (tmux).

A Session runs one command in a detached tmux pane of a given size, on a
private tmux server. A wrapper shell script around the command records the
terminal settings (`stty -g`) before and after the run, the program's process
id and its exit status, so a test can check that the terminal was given back
as it was found. The pane stays after the program ends, untouched, so its
last screen can still be read. Closing the session ends its tmux server and
fails when anything started in it is still running a moment later.

    with Session([binary], width=80, height=25) as s:
        s.wait_for("HIT ANY KEY")
        s.send_keys("Enter")       # tmux key names
        s.send_text("20")          # literal text
        status = s.wait_exit()
        assert s.stty_after() == s.stty_before()
"""

import os
import shlex
import shutil
import subprocess
import tempfile
import time

import proclib

DEFAULT_TIMEOUT = 10.0


class TmuxError(AssertionError):
    pass


def tmux_available():
    return shutil.which("tmux") is not None


class Session:
    _counter = 0

    def __init__(self, command, width=80, height=25, env=None, cwd=None):
        """command: a list of arguments. env: variables set for the program
        (others come from the test's own environment)."""
        self.command = list(command)
        self.width = width
        self.height = height
        self.env = dict(env or {})
        self.cwd = cwd
        Session._counter += 1
        self.socket = "kestravo-test-%d-%d" % (os.getpid(), Session._counter)
        self.dir = tempfile.mkdtemp(prefix="kestravo-tmux-")
        self._started = False
        # Carried by the server and all it runs, to find what outlives it.
        self.tag = proclib.Tag("tmux")

    # --- life -------------------------------------------------------------
    def __enter__(self):
        self.start()
        return self

    def __exit__(self, exc_type, *exc):
        # A test already failing fails with its own error; what it left
        # running is ended all the same.
        self.close(check=exc_type is None)
        return False

    def _path(self, name):
        return os.path.join(self.dir, name)

    def _write_wrapper(self):
        lines = ["#!/bin/sh"]
        for key, value in self.env.items():
            lines.append("export %s=%s" % (key, shlex.quote(value)))
        if self.cwd:
            lines.append("cd %s" % shlex.quote(self.cwd))
        q = shlex.quote
        lines += [
            "stty -g > %s" % q(self._path("stty-before")),
            # The inner shell records its pid, then becomes the program.
            "sh -c 'echo $$ > \"$0\"; exec \"$@\"' %s %s"
            % (q(self._path("pid")), " ".join(q(a) for a in self.command)),
            "echo $? > %s" % q(self._path("status.tmp")),
            "stty -g > %s" % q(self._path("stty-after")),
            "mv %s %s" % (q(self._path("status.tmp")), q(self._path("status"))),
            # The pane lives on, silent, so the program's last screen stays as
            # it left it (a dead pane's notice would scroll it by a row).
            "exec sleep 1000000",
        ]
        path = self._path("run.sh")
        with open(path, "w") as f:
            f.write("\n".join(lines) + "\n")
        return path

    def start(self):
        wrapper = self._write_wrapper()
        self.tmux("-f", "/dev/null", "new-session", "-d", "-s", "main",
                  "-x", str(self.width), "-y", str(self.height), "sh " + shlex.quote(wrapper))
        self._started = True
        self.tmux("set-option", "-g", "status", "off")
        self.tmux("set-option", "-g", "remain-on-exit", "on")
        self.tmux("set-window-option", "-g", "window-size", "manual")
        self.tmux("resize-window", "-t", "main", "-x", str(self.width), "-y", str(self.height))

    def close(self, check=True):
        """Ends the server; the panes' programs get the hangup and go with it."""
        try:
            if self._started:
                subprocess.run(["tmux", "-L", self.socket, "kill-server"],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                self._started = False
                self.tag.check_gone("the tmux session running %s" % " ".join(self.command), fail=check)
        finally:
            # The folder goes even when something was left running: the
            # failure is reported, the files are not left behind with it.
            shutil.rmtree(self.dir, ignore_errors=True)

    def tmux(self, *args):
        """Runs a tmux command on this session's server; returns its output."""
        # tmux and the programs it starts run in a UTF-8 locale whatever the
        # caller's is (a Session's env can still set another for its program).
        env = dict(os.environ)
        env["LANG"] = "C.UTF-8"
        env["LC_ALL"] = "C.UTF-8"
        env.update(self.tag.env())
        r = subprocess.run(["tmux", "-L", self.socket] + list(args), env=env,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        if r.returncode != 0:
            raise TmuxError("tmux %s failed: %s" % (" ".join(args), r.stderr.decode(errors="replace")))
        return r.stdout.decode("utf-8", errors="replace")

    # --- input ------------------------------------------------------------
    def send_keys(self, *keys):
        """tmux key names: "Enter", "C-c", "Left", "F1", "Escape" ..."""
        self.tmux("send-keys", "-t", "main", *keys)

    def send_text(self, text):
        """Literal text, typed as it stands."""
        self.tmux("send-keys", "-t", "main", "-l", text)

    def send_hex(self, data):
        """Raw bytes, sent to the program as they stand."""
        self.tmux("send-keys", "-t", "main", "-H", *["%02x" % b for b in data])

    # --- screen -----------------------------------------------------------
    def capture(self):
        """The pane's rows, trailing blanks removed."""
        text = self.tmux("capture-pane", "-p", "-t", "main")
        rows = text.split("\n")
        if rows and rows[-1] == "":
            rows.pop()
        rows += [""] * (self.pane_size()[1] - len(rows))
        return [r.rstrip() for r in rows]

    def screen_text(self):
        return "\n".join(self.capture())

    def cursor(self):
        """(row, column, visible), rows and columns counted from 1."""
        x, y, flag = self.tmux("display-message", "-p", "-t", "main",
                               "#{cursor_x} #{cursor_y} #{cursor_flag}").split()
        return int(y) + 1, int(x) + 1, flag == "1"

    def pane_size(self):
        w, h = self.tmux("display-message", "-p", "-t", "main",
                         "#{pane_width} #{pane_height}").split()
        return int(w), int(h)

    def pane_tty(self):
        return self.tmux("display-message", "-p", "-t", "main", "#{pane_tty}").strip()

    def resize(self, width, height):
        self.tmux("resize-window", "-t", "main", "-x", str(width), "-y", str(height))

    def wait_for(self, text, timeout=DEFAULT_TIMEOUT):
        """Waits until the text shows on the screen; returns the screen rows."""
        return self.wait_until(lambda rows: text in "\n".join(rows), timeout,
                               "text %r" % text)

    def wait_until(self, predicate, timeout=DEFAULT_TIMEOUT, what="condition"):
        """Waits until predicate(rows) holds; returns the screen rows."""
        deadline = time.monotonic() + timeout
        while True:
            rows = self.capture()
            if predicate(rows):
                return rows
            if time.monotonic() > deadline:
                raise TmuxError("timed out waiting for %s; screen:\n%s" % (what, "\n".join(rows)))
            time.sleep(0.05)

    # --- the program --------------------------------------------------------
    def _read(self, name):
        try:
            with open(self._path(name)) as f:
                return f.read().strip()
        except FileNotFoundError:
            return None

    def pid(self, timeout=DEFAULT_TIMEOUT):
        """The program's process id."""
        deadline = time.monotonic() + timeout
        while True:
            value = self._read("pid")
            if value:
                return int(value)
            if time.monotonic() > deadline:
                raise TmuxError("program did not start")
            time.sleep(0.02)

    def signal(self, signum):
        os.kill(self.pid(), signum)

    def exited(self):
        return self._read("status") is not None

    def wait_exit(self, timeout=DEFAULT_TIMEOUT):
        """Waits for the program to end; returns its exit status as the shell
        reports it (128 + n for a program killed by signal n)."""
        deadline = time.monotonic() + timeout
        while True:
            value = self._read("status")
            if value is not None:
                return int(value)
            if time.monotonic() > deadline:
                raise TmuxError("program did not exit; screen:\n%s" % self.screen_text())
            time.sleep(0.05)

    def stty_before(self):
        return self._read("stty-before")

    def stty_after(self):
        return self._read("stty-after")

    def stty_now(self):
        """The pane terminal's settings right now (while the program runs)."""
        r = subprocess.run(["stty", "-g", "-F", self.pane_tty()], stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE)
        if r.returncode != 0:
            raise TmuxError("stty failed: " + r.stderr.decode(errors="replace"))
        return r.stdout.decode().strip()


def check(condition, message, s=None):
    """Fails the test with the message, and the pane's screen when given one."""
    if not condition:
        if s is not None:
            message += "\nscreen:\n" + s.screen_text()
        raise AssertionError(message)


def pane_flags(s):
    """Whether the pane has autowrap on and the cursor shown: (wrap, cursor)."""
    wrap, cursor = s.tmux("display-message", "-p", "-t", "main", "#{wrap_flag} #{cursor_flag}").split()
    return wrap == "1", cursor == "1"


def console_demo_path(argv):
    """The console demo built next to the program named on the command line."""
    if len(argv) != 2:
        raise SystemExit("usage: %s PATH_TO_kestravo" % argv[0])
    demo = os.path.join(os.path.dirname(os.path.abspath(argv[1])), "console_demo")
    if not os.path.exists(demo):
        raise SystemExit("console_demo is not built next to %s" % argv[1])
    return demo


def require_tmux():
    """Ends the test script as failed when tmux is missing: a test that could
    not run has not passed."""
    if not tmux_available():
        from failures import INSTALL_HINT
        print(f"FAIL: tmux not installed ({INSTALL_HINT})")
        raise SystemExit(1)
