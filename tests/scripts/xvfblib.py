"""Real terminal emulators on a private X display, for tests and recordings.

A Display is an Xvfb server on a display number of its own (Xvfb picks a free
one and reports it through -displayfd, so parallel tests never collide), with
a home and runtime folder of its own and, when asked, a session bus of its own.
A Terminal runs one command in xterm, st, urxvt, xfce4-terminal or kitty on
it; keys are real X key events from xdotool, and the screen is read back
through what the terminal itself offers: xterm's print-immediate() on
Super+F12, st's print key, VTE's text on the accessibility bus, kitty's remote
control.

    with Display() as d, Terminal(d, "xterm", ["sh", "run.sh"]) as t:
        t.keys("x", "2", "0", "Return")
        rows = t.screen()          # 25 rows, trailing blanks removed

Tools missing on the machine end the caller with an error: a test that needs
a terminal must fail, not skip, where the terminal cannot be had.
"""

import ctypes
import ctypes.util
import json
import os
import shutil
import socket
import subprocess
import tempfile
import time

TOOLS = {"Xvfb": "xvfb", "xdotool": "xdotool", "xterm": "xterm", "stterm": "stterm",
         "urxvt": "rxvt-unicode", "screen": "screen", "tmux": "tmux",
         "xfce4-terminal": "xfce4-terminal", "kitty": "kitty", "dbus-daemon": "dbus-daemon",
         "dbus-update-activation-environment": "dbus-bin"}
# The accessibility bus is read with the system's own Python, where
# python3-pyatspi installs (a Python of the user's may lack it).
SYSTEM_PYTHON = "/usr/bin/python3"
ATSPI_TEXT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "atspi_text.py")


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


def require_pyatspi():
    r = subprocess.run([SYSTEM_PYTHON, "-c", "import pyatspi"], stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL) if os.path.exists(SYSTEM_PYTHON) else None
    if r is None or r.returncode != 0:
        raise XError("missing: pyatspi for %s (install the Debian packages python3-pyatspi "
                     "at-spi2-core, as scripts/install-deps.sh does)" % SYSTEM_PYTHON)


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
    """session_bus: a D-Bus session bus of the display's own, which VTE
    terminals and the accessibility bus need; env: variables for everything
    started on the display (Xvfb and the bus included)."""

    def __init__(self, session_bus=False, env=None):
        self.session_bus = session_bus
        self.extra_env = dict(env or {})
        self.proc = None
        self.bus = None
        self.bus_address = None
        self.name = None
        self.dir = None

    def __enter__(self):
        require("Xvfb", "xdotool")
        self.dir = tempfile.mkdtemp(prefix="kestravo-display-")
        for sub in ("home", "run"):
            os.mkdir(os.path.join(self.dir, sub), 0o700)
        try:
            self._start_x()
            if self.session_bus:
                self._start_bus()
        except BaseException:
            self.__exit__()
            raise
        return self

    def _start_x(self):
        read_end, write_end = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
             # no reset when the last client goes: a terminal connecting just then
             # would be refused ("can't open display")
             "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            env=self.env())
        os.close(write_end)
        with os.fdopen(read_end) as f:
            number = f.readline().strip()
        if not number:
            raise XError("Xvfb did not start")
        self.name = ":" + number

    def _start_bus(self):
        require("dbus-daemon", "dbus-update-activation-environment")
        address = "unix:path=" + os.path.join(self.dir, "run", "bus")
        self.bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--address=" + address,
                                     "--print-address"], stdout=subprocess.PIPE,
                                    stderr=subprocess.DEVNULL, env=self.env())
        if not self.bus.stdout.readline():  # printed once it listens
            raise XError("dbus-daemon did not start")
        self.bus.stdout.close()
        self.bus_address = address
        # Services the bus starts (the accessibility bus, a terminal's
        # server) get the display and the private folders from it.
        r = subprocess.run(["dbus-update-activation-environment", "DISPLAY", "XDG_RUNTIME_DIR",
                            "LANG", "LC_ALL", "HOME"] + sorted(self.extra_env), env=self.env(),
                           stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        if r.returncode != 0:
            raise XError("dbus-update-activation-environment failed: "
                         + r.stderr.decode(errors="replace"))

    def __exit__(self, *exc):
        if self.bus:
            stop(self.bus)
        if self.proc:
            stop(self.proc)
        if self.dir:
            shutil.rmtree(self.dir, ignore_errors=True)
        return False

    def env(self, extra=None):
        env = dict(os.environ)
        env.update({"LANG": "C.UTF-8", "LC_ALL": "C.UTF-8",
                    "HOME": os.path.join(self.dir, "home"),
                    "XDG_RUNTIME_DIR": os.path.join(self.dir, "run")})
        if self.name:
            env["DISPLAY"] = self.name
        for name in ("TMUX", "STY", "DBUS_SESSION_BUS_ADDRESS", "XDG_CONFIG_HOME", "XDG_CACHE_HOME",
                     "XDG_DATA_HOME", "XDG_STATE_HOME"):
            env.pop(name, None)
        if self.bus_address:
            env["DBUS_SESSION_BUS_ADDRESS"] = self.bus_address
        env.update(self.extra_env)
        env.update(extra or {})
        return env

    def xdotool(self, *args):
        r = subprocess.run(["xdotool"] + [str(a) for a in args], env=self.env(),
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        return r.returncode, r.stdout.decode(errors="replace")

    # --- the keyboard's state, asked of the server itself ------------------
    # xdotool types a keysym such as KP_2 by pressing Num_Lock around it
    # (toggling the lock on the way), so a real keypad key is sent by its
    # keycode, and the lock is read from the server.
    def keycode(self, keysym):
        """The keycode that carries an X keysym name (KP_2) in the server's map."""
        with _XConnection(self.name) as (x, d):
            code = x.XKeysymToKeycode(d, x.XStringToKeysym(keysym.encode()))
        if not code:
            raise XError("no keycode for " + keysym)
        return code

    def num_lock(self):
        """Whether NumLock is on: the modifier Num_Lock sets is locked."""
        with _XConnection(self.name) as (x, d):
            mask = x.XkbKeysymToModifiers(d, x.XStringToKeysym(b"Num_Lock"))
            state = _XkbState()
            if not mask or x.XkbGetState(d, 0x100, ctypes.byref(state)) != 0:  # XkbUseCoreKbd
                raise XError("cannot read the keyboard state of " + self.name)
        return bool(state.locked_mods & mask)


class _XkbState(ctypes.Structure):
    _fields_ = [(name, ctypes.c_ubyte) for name in ("group", "locked_group")] + [
        (name, ctypes.c_ushort) for name in ("base_group", "latched_group")] + [
        (name, ctypes.c_ubyte) for name in ("mods", "base_mods", "latched_mods", "locked_mods",
                                            "compat_state", "grab_mods", "compat_grab_mods",
                                            "lookup_mods", "compat_lookup_mods")] + [
        ("ptr_buttons", ctypes.c_ushort)]


class _XConnection:
    """libX11 and a connection to a display, for the calls xdotool has not."""

    def __init__(self, name):
        self.name = name

    def __enter__(self):
        x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        x.XStringToKeysym.restype = ctypes.c_ulong
        x.XStringToKeysym.argtypes = [ctypes.c_char_p]
        x.XKeysymToKeycode.restype = ctypes.c_ubyte
        x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x.XkbKeysymToModifiers.restype = ctypes.c_uint
        x.XkbKeysymToModifiers.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x.XkbGetState.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.POINTER(_XkbState)]
        self.x = x
        self.d = x.XOpenDisplay(self.name.encode())
        if not self.d:
            raise XError("cannot open display " + self.name)
        return x, self.d

    def __exit__(self, *exc):
        self.x.XCloseDisplay(self.d)
        return False


class Terminal:
    """kind: "xterm", "st", "urxvt", "xfce4-terminal" (on a Display with a
    session bus) or "kitty"; command: the argument list it runs."""
    CLASSES = {"xterm": "xterm", "st": "st-256color", "urxvt": "urxvt",
               "xfce4-terminal": "xfce4-terminal", "kitty": "kitty"}

    def __init__(self, display, kind, command, cols=80, rows=25, extra_args=()):
        self.display = display
        self.kind = kind
        self.command = list(command)
        self.cols, self.rows = cols, rows
        self.extra_args = list(extra_args)
        self.dir = tempfile.mkdtemp(prefix="kestravo-x-")
        self.proc = None
        self.window = None
        self.reader = None  # the accessibility bus reader of a VTE terminal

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
        if self.kind == "xfce4-terminal":
            require("xfce4-terminal")
            require_pyatspi()
            if not self.display.bus_address:
                raise XError("xfce4-terminal needs a Display with a session bus")
            # No server: the window is this process's own, and ends with it.
            return (["xfce4-terminal", "--disable-server", "--geometry", geometry]
                    + self.extra_args + ["-x"] + self.command)
        if self.kind == "kitty":
            require("kitty")
            return (["kitty", "--config", "NONE", "-o", "allow_remote_control=yes",
                     "--listen-on", "unix:" + self._kitty_socket(),
                     "-o", "initial_window_width=%dc" % self.cols,
                     "-o", "initial_window_height=%dc" % self.rows,
                     "-o", "remember_window_size=no"] + self.extra_args + self.command)
        raise ValueError(self.kind)

    def _env(self):
        # kitty draws with OpenGL: Mesa's software renderer on Xvfb.
        return self.display.env({"LIBGL_ALWAYS_SOFTWARE": "1"} if self.kind == "kitty" else None)

    def __enter__(self):
        self.errors = open(os.path.join(self.dir, "stderr"), "wb")
        try:
            self._start()
        except BaseException:
            self.__exit__()
            raise
        return self

    def _start(self):
        self.proc = subprocess.Popen(self._argv(), env=self._env(), cwd=self.dir,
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
        if self.kind == "kitty":
            wait_until(lambda: os.path.exists(self._kitty_socket()), 20, "kitty's remote control socket")
        self.display.xdotool("mousemove", "--window", self.window, 20, 20)
        self.display.xdotool("windowfocus", "--sync", self.window)

    def __exit__(self, *exc):
        if self.reader:
            stop(self.reader)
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
            rows = self._xterm_dump().split("\n")[:self.rows]
        elif self.kind == "st":
            rows = self._st_dump().split("\n")[:self.rows]
        elif self.kind in ("xfce4-terminal", "kitty"):
            text = self._vte_text() if self.kind == "xfce4-terminal" else self._kitty_text()
            # Every row ends with a line feed or the last does not; rows
            # that scrolled away come first.
            rows = text[:-1 if text.endswith("\n") else None].split("\n")[-self.rows:]
        else:
            raise XError("no text dump for " + self.kind)
        rows = [r.rstrip() for r in rows]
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


    def _vte_text(self):
        # One reader for the terminal's life: a line asks, a JSON line
        # answers (null until the terminal shows on the bus).
        if self.reader is None:
            self.reader = subprocess.Popen([SYSTEM_PYTHON, ATSPI_TEXT, self.kind], env=self.display.env(),
                                           stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                           stderr=self.errors, cwd=self.dir)

        def ask():
            self.reader.stdin.write(b"\n")
            self.reader.stdin.flush()
            line = self.reader.stdout.readline()
            if not line:
                raise XError("the accessibility bus reader ended")
            return json.loads(line)
        return wait_until(ask, 15, "the %s text on the accessibility bus" % self.kind)

    def _kitty_socket(self):
        return os.path.join(self.dir, "kitty.sock")

    def kitty_cursor(self):
        """kitty's cursor as the escape sequences that would set it up again
        (`kitty @ get-text --add-cursor`): its shape among them only where it
        is not the configured one."""
        text = subprocess.run(["kitty", "@", "--to", "unix:" + self._kitty_socket(), "get-text", "--extent",
                               "screen", "--add-cursor"], env=self._env(), stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, timeout=30, check=True).stdout.decode()
        at = text.rfind("\x1b[?25")  # the cursor's visibility comes first
        if at < 0:
            raise XError("kitty gave no cursor: %r" % text[-80:])
        return text[at:]

    def _kitty_text(self):
        """The screen's text through kitty's remote control socket (what
        `kitty @ get-text` sends, without starting a client each time)."""
        # The oldest version a kitty takes commands from is enough to ask.
        request = {"cmd": "get-text", "version": [0, 14, 2], "no_response": False,
                   "payload": {"extent": "screen"}}
        with socket.socket(socket.AF_UNIX) as s:
            s.settimeout(15)
            s.connect(self._kitty_socket())
            s.sendall(b"\x1bP@kitty-cmd" + json.dumps(request).encode() + b"\x1b\\")
            data = b""
            while not data.endswith(b"\x1b\\"):
                chunk = s.recv(65536)
                if not chunk:
                    raise XError("kitty closed its remote control socket mid-answer")
                data += chunk
        answer = json.loads(data[data.index(b"{"):-2])
        if not answer.get("ok"):
            raise XError("kitty get-text failed: %s" % answer.get("error"))
        return answer["data"]
