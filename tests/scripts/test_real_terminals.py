"""The built program in real terminal emulators: xterm, st, xfce4-terminal
(VTE, the terminal of GNOME Terminal too) and kitty, each on a private Xvfb
display with real key events from xdotool, and GNU screen inside a tmux
pane. In each:

- the typical run, every screen read back as text through the terminal
  itself (xterm's and st's dumps, VTE's accessibility interface, kitty's
  remote control, the tmux pane) and compared with the golden transcript of
  the same run;
- four editor key sequences at the yield question (Home, End, Delete,
  Backspace, Left, Insert, Ctrl+Left, Ctrl+End, Shift+Home, Shift+End,
  Ctrl+U), each checked on the screen, but for the keys a terminal keeps
  for itself (VTE scrolls on Shift+Home and Shift+End);
- a break and exit with TERM=linux, which such terminals must not be sent
  the Linux console's cursor forms for (st answers them into the shell);
- in the X terminals, the yield typed on the keypad while the program has
  the application keypad on: with NumLock off its 2 and 0 type nothing
  (Down, Insert) but in st, whose keypad Down is the VT100 keypad's 2; with
  NumLock on (read from the X server) they type 20 and keypad Enter ends
  the answer, and the results are those of 20 kilotons;
- every run ends with status 0, the terminal settings (`stty -g`) as they
  were, nothing left in the input and a clean shell line after the program;
  kitty, set to a beam cursor of its own, has its configured cursor back
  (it reports it as "1 q", which must not come back as a blinking block);
- once all is done, nothing the test started is still running: no X
  server, terminal, session bus, GNU screen server or shell stand-in.

The terminals run side by side. Missing tools fail the test.

    python3 test_real_terminals.py PATH_TO_BUILT_kestravo
"""

import concurrent.futures
import os
import shlex
import shutil
import subprocess
import sys
import tempfile
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import proclib  # noqa: E402
import tmuxlib  # noqa: E402
import xvfblib  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
TRANSCRIPT = os.path.join(HERE, "fixtures", "typical_run.transcript")
TIMEOUT = 20.0  # generous: the machine may be busy with other tests; a passing run never waits it out
SHELL_PROMPT = "SHELL>"


def golden_screens():
    """The typical run's screens, in order, 25 rows each."""
    with open(TRANSCRIPT, encoding="utf-8") as f:
        snapshots = f.read().split("\f\n")
    screens = []
    for snap in snapshots:
        if not snap:
            continue
        rows = snap.split("\n")[:25]
        screens.append(rows + [""] * (25 - len(rows)))
    return screens


SCREENS = golden_screens()
(TITLE, YIELD_Q, WIND_Q, PROMPT_DOSE, FALLOUT, OTHER, DISC1, DISC2, DISC3, DISC4, MENU,
 FALLOUT_AGAIN, MENU_AGAIN, CLOSING) = SCREENS
YIELD_ROW = 10

# The editor sequences: keys pressed at an empty yield entry, the entry they
# leave. X key names; Ctrl+U erases the entry after each.
EDITOR_SEQUENCES = [
    ("Home, Delete, End, Backspace",
     ["1", "2", "3", "4", "Home", "Delete", "End", "BackSpace"], "23"),
    ("Left, Insert, typing, Insert",
     ["2", "5", "Left", "Insert", "0", "Insert", "End", "9"], "2059"),
    ("Ctrl+Left, Ctrl+End", ["1", "2", "space", "3", "4", "ctrl+Left", "ctrl+End"], "12"),
    ("Shift+Home, Shift+End", ["9", "shift+Home", "2", "shift+End", "0"], "20"),
]
# Keys a terminal keeps for itself and never sends (VTE scrolls its window).
KEPT_KEYS = {"xfce4-terminal": {"shift+Home", "shift+End"}}
# VTE sets IUTF8 on its pty only after it has started the shell.
SETTLED_FLAG = {"xfce4-terminal": "iutf8"}
# kitty with a configured shape of its own, which it reports as "1 q" ("as
# configured") and which the program's end must leave configured.
EXTRA_ARGS = {"kitty": ["-o", "cursor_shape=beam"]}


class Failure(AssertionError):
    pass


def check(condition, message, rows=None):
    if not condition:
        if rows is not None:
            message += "\nscreen:\n" + "\n".join(rows)
        raise Failure(message)


class Run:
    """The program behind a wrapper that records, in a directory of its own,
    the terminal settings before and after, the exit status, and what input
    is left for the shell; then it prints a shell prompt and stays, reading
    the terminal as a shell would, until the terminal goes."""

    def __init__(self, binary, env, settled_flag=None):
        """settled_flag: a terminal setting (as `stty -a` names it) that the
        terminal turns on a moment after it started the shell; the settings
        before the program are taken once it is on (for two seconds at most)."""
        self.dir = tempfile.mkdtemp(prefix="kestravo-real-")
        q = shlex.quote
        path = lambda name: q(os.path.join(self.dir, name))  # noqa: E731
        lines = ["#!/bin/sh"]
        lines += ["export %s=%s" % (k, q(v)) for k, v in env.items()]
        if settled_flag:
            lines += ["i=0",
                      "until stty -a | tr ' ' '\\n' | grep -qx %s || [ $i -ge 40 ]; do" % q(settled_flag),
                      "  sleep 0.05; i=$((i + 1))",
                      "done"]
        lines += [
            "stty -g > %s" % path("stty-before"),
            q(binary),
            "echo $? > %s" % path("status.tmp"),
            "stty -g > %s" % path("stty-after"),
            # A late answer from the terminal arrives meanwhile and is echoed
            # here, on the shell's line, as it would be for a shell.
            "sleep 0.3",
            "stty raw -echo min 0 time 1",
            "dd bs=256 count=1 2>/dev/null > %s" % path("left"),
            "stty \"$(cat %s)\"" % path("stty-after"),
            "printf %s" % q(SHELL_PROMPT),
            "mv %s %s" % (path("status.tmp"), path("status")),
            # Reading ends when the terminal hangs up, even where the hangup
            # signal is ignored.
            "exec cat > /dev/null",
        ]
        self.script = os.path.join(self.dir, "run.sh")
        with open(self.script, "w") as f:
            f.write("\n".join(lines) + "\n")

    def read(self, name, mode="r"):
        try:
            with open(os.path.join(self.dir, name), mode) as f:
                return f.read()
        except FileNotFoundError:
            return None

    def wait_done(self, screen):
        try:
            xvfblib.wait_until(lambda: self.read("status") is not None, TIMEOUT, "the program to end")
        except xvfblib.XError as e:
            raise Failure("%s; screen:\n%s" % (e, "\n".join(screen.rows())))

    def close(self):
        shutil.rmtree(self.dir, ignore_errors=True)


class XScreen:
    """A terminal on Xvfb, seen through its dump."""

    def __init__(self, terminal):
        self.t = terminal

    def keys(self, *names):
        self.t.keys(*names)

    def rows(self):
        return self.t.screen()


class TmuxScreen:
    """GNU screen in a tmux pane, seen through the pane."""

    KEYS = {"Return": "Enter", "BackSpace": "BSpace", "Delete": "DC", "Insert": "IC",
            "space": "Space", "ctrl+Left": "C-Left", "ctrl+End": "C-End", "ctrl+c": "C-c",
            "ctrl+u": "C-u", "shift+Home": "S-Home", "shift+End": "S-End"}

    def __init__(self, session):
        self.s = session

    def keys(self, *names):
        for name in names:
            self.s.send_keys(self.KEYS.get(name, name))
            time.sleep(0.03)

    def rows(self):
        return self.s.capture()


def expect(screen, name, expected, log):
    """Waits until the screen shows exactly the expected rows."""
    seen = []

    def shows_expected():
        seen[:] = screen.rows()
        return seen == expected

    try:
        xvfblib.wait_until(shows_expected, TIMEOUT, name)
        log.append("ok: " + name)
        return
    except xvfblib.XError:
        rows = seen
    diff = ["  row %d\n    got  %r\n    want %r" % (i + 1, g, w)
            for i, (g, w) in enumerate(zip(rows, expected)) if g != w]
    raise Failure("%s: rows differ\n%s" % (name, "\n".join(diff)))


def with_row(screen_rows, row, text):
    rows = list(screen_rows)
    rows[row - 1] = text
    return rows


def through_the_results(screen, log):
    """The 20-kiloton results, a key for each, to the menu."""
    for name, rows in [("prompt dose", PROMPT_DOSE), ("fallout", FALLOUT), ("other parameters", OTHER),
                       ("discussion page 1", DISC1), ("discussion page 2", DISC2),
                       ("discussion page 3", DISC3), ("discussion page 4", DISC4)]:
        expect(screen, name, rows, log)
        screen.keys("x")
    expect(screen, "menu", MENU, log)


def typical_run(screen, log, kept=frozenset()):
    expect(screen, "title screen", TITLE, log)
    screen.keys("x")
    expect(screen, "yield question", YIELD_Q, log)
    for what, keys, entry in EDITOR_SEQUENCES:
        if kept.intersection(keys):
            log.append("not run: editor: %s (the terminal keeps %s for itself)"
                       % (what, ", ".join(sorted(kept.intersection(keys)))))
            continue
        screen.keys(*keys)
        expect(screen, "editor: " + what,
               with_row(YIELD_Q, YIELD_ROW, YIELD_Q[YIELD_ROW - 1] + " " + entry), log)
        screen.keys("ctrl+u")
    expect(screen, "entry erased", YIELD_Q, log)
    screen.keys("2", "0", "Return")
    expect(screen, "windspeed question", WIND_Q, log)
    screen.keys("Return")
    through_the_results(screen, log)
    screen.keys("2", "Return")
    expect(screen, "fallout from the menu", FALLOUT_AGAIN, log)
    screen.keys("x")
    expect(screen, "menu again", MENU_AGAIN, log)
    screen.keys("Q", "Return")


def break_run(screen, log, kept=frozenset()):
    """The title screen, a key, Ctrl+C at the yield question, a key."""
    xvfblib.wait_until(lambda: TITLE[1] in screen.rows(), TIMEOUT, "the title screen")
    screen.keys("x")
    xvfblib.wait_until(lambda: YIELD_Q[YIELD_ROW - 1] in screen.rows(), TIMEOUT, "the yield question")
    screen.keys("ctrl+c")
    xvfblib.wait_until(lambda: any("Hit any key" in r for r in screen.rows()), TIMEOUT,
                       "the break's last key wait")
    time.sleep(0.35)  # keys typed within the break's pause are dropped
    screen.keys("x")


def check_after(run, screen, what, log, closing=None):
    """Status 0, settings given back, nothing left for the shell, a clean
    shell line; with `closing`, the program's last screen stays above it."""
    run.wait_done(screen)
    status = int(run.read("status"))
    check(status == 0, "%s: exit status %d" % (what, status))
    check(run.read("stty-after") == run.read("stty-before"),
          "%s: terminal settings changed\n  before %s  after  %s"
          % (what, run.read("stty-before"), run.read("stty-after")))
    left = run.read("left", "rb")
    check(left == b"", "%s: input left for the shell: %r" % (what, left))
    rows = xvfblib.wait_until(lambda: (lambda r: r if any(SHELL_PROMPT in x for x in r) else None)(
        screen.rows()), TIMEOUT, "the shell prompt")
    line = [r for r in rows if SHELL_PROMPT in r][-1]
    check(line == SHELL_PROMPT, "%s: the shell line after the program reads %r" % (what, line), rows)
    if closing is not None:
        at = rows.index(line)
        check(rows[:at] == closing[:at], "%s: the closing screen did not stay" % what, rows)
    log.append("ok: %s: status 0, settings restored, clean shell line" % what)


def keypad_run(screen, log, kept=frozenset(), entry_without_num_lock=""):
    """The yield typed on the keypad, with the program's application keypad
    on: with NumLock off the keypad's 2 and 0 are Down and Insert, and with
    it on they type 20, and keypad Enter ends the answer. Keys go by keycode,
    as the keypad sends them: xdotool would type the keysym KP_2 by pressing
    Num_Lock around it. The results are those of 20 kilotons."""
    display = screen.t.display
    kp = {name: display.keycode(name) for name in ("KP_2", "KP_0", "KP_Enter")}
    expect(screen, "title screen", TITLE, log)
    screen.keys("x")
    expect(screen, "yield question", YIELD_Q, log)
    check(not display.num_lock(), "NumLock is on before the keypad run")
    # Insert twice: the editor's mode as it was.
    screen.keys(kp["KP_2"], kp["KP_0"], kp["KP_0"])
    expect(screen, "keypad 2, 0, 0 with NumLock off",
           with_row(YIELD_Q, YIELD_ROW, (YIELD_Q[YIELD_ROW - 1] + " " + entry_without_num_lock).rstrip()),
           log)
    screen.keys("ctrl+u", "Num_Lock")
    xvfblib.wait_until(display.num_lock, TIMEOUT, "NumLock on")
    screen.keys(kp["KP_2"], kp["KP_0"], kp["KP_Enter"])
    expect(screen, "keypad 2, 0, Enter with NumLock on: the windspeed question", WIND_Q, log)
    check(display.num_lock(), "NumLock went off while the keypad typed")
    screen.keys("Return")
    through_the_results(screen, log)
    screen.keys("Q", "Return")


# What the keypad's 2 and 0 (Down and Insert) type with NumLock off, where it
# is not nothing: st sends keypad Down as SS3 r, the VT100 keypad's 2.
KEYPAD_ENTRY_WITHOUT_NUM_LOCK = {"st": "2"}

RUNS = [("typical run", {}, typical_run, CLOSING),
        ("TERM=linux", {"TERM": "linux"}, break_run, None)]


def in_x_terminal(binary, kind, log):
    kept = frozenset(KEPT_KEYS.get(kind, ()))
    keypad = ("keypad", {}, lambda screen, log, kept: keypad_run(
        screen, log, kept, KEYPAD_ENTRY_WITHOUT_NUM_LOCK.get(kind, "")), CLOSING)
    with xvfblib.Display(session_bus=kind == "xfce4-terminal") as display:
        # The keypad run last: it leaves NumLock on.
        for what, env, body, closing in RUNS + [keypad]:
            run = Run(binary, env, SETTLED_FLAG.get(kind))
            try:
                with xvfblib.Terminal(display, kind, ["sh", run.script], extra_args=EXTRA_ARGS.get(kind, ())) as t:
                    screen = XScreen(t)
                    body(screen, log, kept)
                    check_after(run, screen, what, log, closing)
                    if kind == "kitty":
                        cursor = t.kitty_cursor()
                        check(" q" not in cursor, "%s: kitty's cursor is no longer the configured one: %r"
                              % (what, cursor))
                        log.append("ok: %s: kitty's configured cursor shape is back" % what)
            finally:
                run.close()


def in_screen_in_tmux(binary, log):
    xvfblib.require("screen", "tmux")
    rc_dir = tempfile.mkdtemp(prefix="kestravo-screenrc-")
    rc = os.path.join(rc_dir, "screenrc")
    with open(rc, "w") as f:
        # A hangup ends screen rather than detaching it with its window
        # still open, should the quit below not be reached.
        f.write("startup_message off\nautodetach off\n")
    screen_env = {"LC_ALL": "C.UTF-8", "SCREENDIR": rc_dir}
    try:
        for n, (what, env, body, closing) in enumerate(RUNS):
            run = Run(binary, env)
            name = "kestravo-%d-%d" % (os.getpid(), n)
            try:
                with tmuxlib.Session(["screen", "-S", name, "-c", rc, "sh", run.script],
                                     width=80, height=25, env=screen_env) as s:
                    try:
                        screen = TmuxScreen(s)
                        body(screen, log)
                        check_after(run, screen, what, log, closing)
                    finally:
                        # Its own way out, before tmux goes; the session's
                        # close then checks that nothing of it is left.
                        subprocess.run(["screen", "-S", name, "-X", "quit"],
                                       env=dict(os.environ, **screen_env),
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            finally:
                run.close()
    finally:
        shutil.rmtree(rc_dir, ignore_errors=True)


def main():
    if len(sys.argv) != 2:
        raise SystemExit("usage: %s PATH_TO_kestravo" % sys.argv[0])
    binary = os.path.abspath(sys.argv[1])
    cases = {
        "xterm": lambda log: in_x_terminal(binary, "xterm", log),
        "st": lambda log: in_x_terminal(binary, "st", log),
        "xfce4-terminal": lambda log: in_x_terminal(binary, "xfce4-terminal", log),
        "kitty": lambda log: in_x_terminal(binary, "kitty", log),
        "GNU screen in tmux": lambda log: in_screen_in_tmux(binary, log),
    }
    # Everything started from here on carries the tag.
    tag = proclib.Tag("real-terminals")
    os.environ.update(tag.env())
    logs = {name: [] for name in cases}
    failed = []
    with concurrent.futures.ThreadPoolExecutor(len(cases)) as pool:
        futures = {name: pool.submit(case, logs[name]) for name, case in cases.items()}
        for name, future in futures.items():
            error = future.exception()
            for line in logs[name]:
                print("%s: %s" % (name, line))
            if error is not None:
                failed.append(name)
                print("FAILED: %s\n%s" % (name, "".join(traceback.format_exception(error))))
    try:
        tag.check_gone("the real-terminal test")
        print("ok: nothing the test started is still running")
    except proclib.LeftRunning as e:
        failed.append("processes left running")
        print("FAILED: %s" % e)
    if failed:
        raise SystemExit("failed in: " + ", ".join(failed))


if __name__ == "__main__":
    main()
