"""Real terminal emulators on a private X display, for tests and recordings.

A Display is an Xvfb server on a display number of its own (Xvfb picks a free
one and reports it through -displayfd, so parallel tests never collide). A
Terminal runs one command in xterm, st or urxvt on it; keys are real X key
events from xdotool, and the screen is read back through the terminal's own
text dump (xterm's print-immediate() on Super+F12, st's print key).

    with Display() as d, Terminal(d, "xterm", ["sh", "run.sh"]) as t:
        t.keys("x", "2", "0", "Return")
        rows = t.screen()          # 25 rows, trailing blanks removed

Tools missing on the machine end the caller with an error: a test that needs
a terminal must fail, not skip, where the terminal cannot be had.
"""

import os
import shutil
import subprocess
import tempfile
import time

TOOLS = {"Xvfb": "xvfb", "xdotool": "xdotool", "xterm": "xterm", "stterm": "stterm",
         "urxvt": "rxvt-unicode", "screen": "screen", "tmux": "tmux"}



def stop(proc):
    """Ends a process that may still run: politely, then for good."""
    if proc.poll() is not None:
        return
    proc.terminate()
    try:
        proc.wait(5)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()

class XError(AssertionError):
    pass


def require(*programs):
    """Fails loudly when a tool is missing (it names the Debian package)."""
    missing = [p for p in programs if shutil.which(p) is None]
    if missing:
        raise XError("missing: %s (install the Debian packages %s, as scripts/install-deps.sh does)"
                     % (", ".join(missing), " ".join(TOOLS.get(p, p) for p in missing)))


def wait_until(predicate, timeout, what):
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise XError("timed out waiting for " + what)
        time.sleep(0.03)


class Display:
    def __init__(self):
        self.proc = None
        self.name = None

    def __enter__(self):
        require("Xvfb", "xdotool")
        read_end, write_end = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
             # no reset when the last client goes: a terminal connecting just then
             # would be refused ("can't open display")
             "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as f:
            number = f.readline().strip()
        if not number:
            self.proc.kill()
            raise XError("Xvfb did not start")
        self.name = ":" + number
        return self

    def __exit__(self, *exc):
        if self.proc:
            stop(self.proc)
        return False

    def env(self, extra=None):
        env = dict(os.environ)
        env.update({"DISPLAY": self.name, "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"})
        env.pop("TMUX", None)
        env.pop("STY", None)
        env.update(extra or {})
        return env

    def xdotool(self, *args):
        r = subprocess.run(["xdotool"] + [str(a) for a in args], env=self.env(),
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        return r.returncode, r.stdout.decode(errors="replace")


class Terminal:
    """kind: "xterm", "st" or "urxvt"; command: the argument list it runs."""
    CLASSES = {"xterm": "xterm", "st": "st-256color", "urxvt": "urxvt"}

    def __init__(self, display, kind, command, cols=80, rows=25, extra_args=()):
        self.display = display
        self.kind = kind
        self.command = list(command)
        self.cols, self.rows = cols, rows
        self.extra_args = list(extra_args)
        self.dir = tempfile.mkdtemp(prefix="kestravo-x-")
        self.proc = None
        self.window = None

    def _argv(self):
        geometry = "%dx%d" % (self.cols, self.rows)
        if self.kind == "xterm":
            require("xterm")
            return ["xterm", "-geometry", geometry, "-u8",
                    "-xrm", "XTerm*printFileImmediate: " + os.path.join(self.dir, "dump"),
                    "-xrm", "XTerm*printOptsImmediate: 1",
                    "-xrm", "XTerm*VT100.translations: #override Super<Key>F12: print-immediate()",
                    ] + self.extra_args + ["-e"] + self.command
        if self.kind == "st":
            require("stterm")
            return (["stterm", "-g", geometry, "-o", os.path.join(self.dir, "st.out")]
                    + self.extra_args + ["-e"] + self.command)
        if self.kind == "urxvt":
            require("urxvt")
            return ["urxvt", "-geometry", geometry] + self.extra_args + ["-e"] + self.command
        raise ValueError(self.kind)

    def __enter__(self):
        self.errors = open(os.path.join(self.dir, "stderr"), "wb")
        self.proc = subprocess.Popen(self._argv(), env=self.display.env(), cwd=self.dir,
                                     stdout=subprocess.DEVNULL, stderr=self.errors)

        def find():
            if self.proc.poll() is not None:
                with open(os.path.join(self.dir, "stderr"), "rb") as f:
                    said = f.read().decode(errors="replace").strip()
                raise XError("%s ended with status %d before its window showed: %s"
                             % (self.kind, self.proc.returncode, said or "(nothing on stderr)"))
            rc, out = self.display.xdotool("search", "--onlyvisible", "--pid", self.proc.pid)
            if rc != 0 or not out.split():
                rc, out = self.display.xdotool("search", "--onlyvisible", "--class",
                                               self.CLASSES[self.kind])
            return out.split()[0] if rc == 0 and out.split() else None
        self.window = wait_until(find, 20, "the %s window" % self.kind)
        self.display.xdotool("mousemove", "--window", self.window, 20, 20)
        self.display.xdotool("windowfocus", "--sync", self.window)
        return self

    def __exit__(self, *exc):
        if self.proc:
            stop(self.proc)
        self.errors.close()
        shutil.rmtree(self.dir, ignore_errors=True)
        return False

    # --- input ------------------------------------------------------------
    def keys(self, *names, delay=30):
        """X key names as xdotool knows them: Return, Home, ctrl+Left, F1 ..."""
        rc, out = self.display.xdotool("key", "--delay", delay, *names)
        if rc != 0:
            raise XError("xdotool key %s failed: %s" % (" ".join(names), out))

    # --- the screen -----------------------------------------------------
    def screen(self):
        """The terminal's rows as its own dump gives them, trailing blanks removed."""
        if self.kind == "xterm":
            text = self._xterm_dump()
        elif self.kind == "st":
            text = self._st_dump()
        else:
            raise XError("no text dump for " + self.kind)
        rows = [r.rstrip() for r in text.split("\n")][:self.rows]
        return rows + [""] * (self.rows - len(rows))

    def _xterm_dump(self):
        # Each dump is a new file named by a timestamp of one-second
        # resolution: take it away before the next one.
        for name in os.listdir(self.dir):
            if name.startswith("dump"):
                os.unlink(os.path.join(self.dir, name))
        self.keys("super+F12")

        def done():
            names = [n for n in os.listdir(self.dir) if n.startswith("dump")]
            if not names:
                return None
            path = os.path.join(self.dir, names[0])
            with open(path, "rb") as f:
                data = f.read()
            return data if data.count(b"\n") >= 1 and data.endswith(b"\n") else None
        time.sleep(0.02)
        data = wait_until(done, 15, "xterm's screen dump")
        time.sleep(0.02)  # the file is written whole before it is named; read it once more
        names = [n for n in os.listdir(self.dir) if n.startswith("dump")]
        with open(os.path.join(self.dir, names[0]), "rb") as f:
            data = f.read()
        return data.decode("utf-8", errors="replace")

    def _st_dump(self):
        # st appends the screen to its -o file, after the bytes the program
        # wrote (which st logs there too): the dump is the last `rows` lines
        # once they have come.
        path = os.path.join(self.dir, "st.out")
        size = os.path.getsize(path) if os.path.exists(path) else 0
        self.keys("shift+Print")

        def done():
            with open(path, "rb") as f:
                f.seek(size)
                data = f.read()
            return data if data.count(b"\n") >= self.rows and data.endswith(b"\n") else None
        data = wait_until(done, 15, "st's screen dump")
        lines = data.split(b"\n")[:-1][-self.rows:]
        return b"\n".join(lines).decode("utf-8", errors="replace")
