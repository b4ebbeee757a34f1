"""Faults from outside, with the built program in a real terminal (tmux):

- SIGTERM, SIGHUP and SIGINT sent at seeded random moments (during a key
  wait, during an entry, around the closing wait, and anywhere in a typical
  run) end the program by that signal and leave the terminal's settings
  (`stty -g`) as they were before the program started;
- standard output closed early (`kestravo < keys | head -c 100`, and with
  the keyboard as input) ends the program quietly with status 0 and gives the
  terminal back;
- standard input at its end in each dialogue: at a key wait the program ends
  with status 0; inside an entry with "Input past end of file" and status 1;
- a full standard error (`2>/dev/full`) on the command line: a warning that
  cannot be written is a failed write, status 1; with nothing to warn about
  the run succeeds.

    python3 test_faults.py PATH_TO_BUILT_kestravo
"""

import os
import random
import shlex
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tmuxlib  # noqa: E402
from tmuxlib import check, pane_flags  # noqa: E402

SEED = 7031
TITLE_TEXT = "HIT RETURN TO CONTINUE"
YIELD_PROMPT = "WHAT IS THE YIELD IN KILOTONS TO BE CALCULATED FOR ?"
MENU_PROMPT = "WHICH DO YOU SELECT 1-7 OR Q TO EXIT?"
CLOSING_TEXT = " OF THEM."
END_OF_INPUT = "Input past end of file"
START_UP = b"x" + b"20\r" + b"\r" + b"xxxxxxx"  # title, yield, windspeed, seven screens
TYPICAL_RUN = START_UP + b"2\r" + b"x" + b"q\r"


class KeyFile:
    """A temporary file holding key bytes."""

    def __init__(self, data):
        f = tempfile.NamedTemporaryFile(prefix="kestravo-keys-", delete=False)
        f.write(data)
        f.close()
        self.path = f.name

    def __enter__(self):
        return self.path

    def __exit__(self, *exc):
        os.unlink(self.path)
        return False


def check_given_back(s, what):
    check(s.stty_after() == s.stty_before(), "%s: terminal settings not restored" % what, s)
    wrap, cursor = pane_flags(s)
    check(wrap and cursor, "%s: autowrap %s, cursor shown %s afterwards" % (what, wrap, cursor), s)


def send_bytes(s, data):
    """Keys as a terminal sends them: Enter is a carriage return."""
    if data:
        s.send_hex(data)


# --- signals --------------------------------------------------------------

def reach(s, moment):
    """Drives the program to the moment; returns True when it is there."""
    if moment == "key wait":
        s.wait_for(TITLE_TEXT)
    elif moment == "entry":
        s.wait_for(TITLE_TEXT)
        send_bytes(s, b"x")
        s.wait_for(YIELD_PROMPT)
        send_bytes(s, b"12")
        s.wait_for(YIELD_PROMPT + " 12")
    elif moment == "closing wait":
        s.wait_for(TITLE_TEXT)
        send_bytes(s, START_UP)
        s.wait_for(MENU_PROMPT)
        # The closing wait is short: the signal races it.
        send_bytes(s, b"q\r")


def signal_at(binary, signum, moment, delay):
    name = "%s during the %s (+%.0f ms)" % (signal.Signals(signum).name, moment, delay * 1000)
    with tmuxlib.Session([binary]) as s:
        reach(s, moment)
        if moment != "closing wait":
            check(s.stty_now() != s.stty_before(), "%s: the terminal is not in raw mode" % name, s)
        time.sleep(delay)
        try:
            s.signal(signum)
        except ProcessLookupError:
            pass  # the program had already ended
        status = s.wait_exit()
        closing_shown = CLOSING_TEXT in s.screen_text()
        if status == 0:
            check(moment == "closing wait", "%s: ended normally instead of by the signal" % name, s)
            check(CLOSING_TEXT in s.screen_text(), "%s: status 0 without the closing screen" % name, s)
        else:
            check(status == 128 + signum, "%s: exit status %d, not by the signal" % (name, status), s)
        check_given_back(s, name)
    return status != 0 and closing_shown


def signal_anywhere(binary, signum, rng):
    """The typical run typed with random pauses, the signal at a random time."""
    fire_at = rng.uniform(0.0, 1.5)
    name = "%s %.2f s into a typical run" % (signal.Signals(signum).name, fire_at)
    with tmuxlib.Session([binary]) as s:
        s.pid()
        started = time.monotonic()
        for b in TYPICAL_RUN:
            if time.monotonic() - started >= fire_at:
                break
            send_bytes(s, bytes([b]))
            time.sleep(rng.uniform(0.0, 0.08))
        while time.monotonic() - started < fire_at:
            time.sleep(0.01)
        try:
            s.signal(signum)
        except ProcessLookupError:
            pass
        status = s.wait_exit()
        check(status in (0, 128 + signum), "%s: exit status %d" % (name, status), s)
        check_given_back(s, name)


def test_signals(binary):
    rng = random.Random(SEED)
    raced = 0
    for signum in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
        for moment in ("key wait", "entry", "closing wait"):
            hit = signal_at(binary, signum, moment, rng.uniform(0.0, 0.2 if moment != "closing wait" else 0.004))
            raced += moment == "closing wait" and hit
        for _ in range(2):
            signal_anywhere(binary, signum, rng)
    print("ok: SIGTERM, SIGHUP and SIGINT at key waits, entries, the closing wait (%d of 3 "
          "signals came while the closing screen showed) and random moments of a typical run end the program and restore the terminal" % raced)


# --- closed standard output -------------------------------------------------

def test_output_closed_early_redirected(binary):
    with KeyFile(TYPICAL_RUN) as keys:
        r = subprocess.run(["bash", "-c", '"$0" < "$1" | head -c 100 > /dev/null; echo "${PIPESTATUS[0]}" >&2',
                            binary, keys], stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=20)
    err = r.stderr.decode(errors="replace").strip().split("\n")
    check(err[-1] == "0", "the program's status in the pipeline is %s, not 0" % err[-1])
    check(len(err) == 1, "messages on a closed output: %r" % err[:-1])
    print("ok: kestravo < keys | head -c 100 ends quietly with status 0")


def test_output_closed_early_keyboard(binary):
    """Keyboard input in tmux, output into `head -c 100`: the first screen
    fills the pipe's reader and the program must end quietly, status 0, with
    the keyboard's terminal given back."""
    with tempfile.TemporaryDirectory(prefix="kestravo-pipe-") as d:
        status_file = os.path.join(d, "status")
        script = '%s | head -c 100 > /dev/null; echo "${PIPESTATUS[0]}" > %s' % (
            shlex.quote(binary), shlex.quote(status_file))
        with tmuxlib.Session(["bash", "-c", script]) as s:
            deadline = time.monotonic() + 10
            s.pid()
            while s.stty_now() == s.stty_before() and not s.exited():
                check(time.monotonic() < deadline, "the program never took the keyboard", s)
                time.sleep(0.02)
            while not s.exited():
                check(time.monotonic() < deadline, "the program did not end with its output closed", s)
                send_bytes(s, b"x")
                time.sleep(0.1)
            check_given_back(s, "keyboard input, output closed early")
            # A key sent as the program ends may be echoed by the terminal.
            check(s.screen_text().replace("x", "").strip() == "", "messages on a closed output", s)
        with open(status_file) as f:
            status = f.read().strip()
    check(status == "0", "the program's status in the pipeline is %s, not 0" % status)
    print("ok: keyboard input with output into head -c 100 ends quietly with status 0")


# --- standard input at its end ----------------------------------------------

END_CASES = [
    # keys, where the input ends, expected status
    (b"", "the title screen's key wait", 0),
    (b"x", "the yield entry", 1),
    (b"x20", "the yield entry, partly typed", 1),
    (b"x250000\r", "the HIT RETURN pause", 1),
    (b"x20\r", "the windspeed entry", 1),
    (b"x20\r\r", "the prompt dose screen's key wait", 0),
    (b"x20\r\rxxx", "the first discussion page's key wait", 0),
    (START_UP, "the menu entry", 1),
    (START_UP + b"1\r", "the yield entry from the menu", 1),
    (START_UP + b"4\rxx", "a discussion page from the menu", 0),
    (START_UP + b"q\r", "the closing wait", 0),
    (b"x2\x03", "the break's final key wait", 0),
]


def test_input_ends(binary):
    for keys, where, expected in END_CASES:
        with KeyFile(keys) as path:
            command = ["sh", "-c", "exec %s < %s" % (shlex.quote(binary), shlex.quote(path))]
            with tmuxlib.Session(command) as s:
                status = s.wait_exit()
                screen = s.screen_text()
                check(status == expected, "input ends at %s: status %d, expected %d" % (where, status, expected), s)
                check((END_OF_INPUT in screen) == (expected == 1),
                      "input ends at %s: the report %s" % (where, "missing" if expected else "shown"), s)
                check("Hit any key to return to system" not in screen or keys.endswith(b"\x03"),
                      "input ends at %s: a final key wait with redirected input" % where, s)
                check_given_back(s, "input ends at %s" % where)
    print("ok: the end of redirected input ends key waits with status 0 and entries with the report, status 1")


# --- a full standard error ---------------------------------------------------

FULL_ERROR_CASES = [
    # arguments, expected status with standard error on /dev/full
    (["-y", "300"], 1),  # the fusion warning goes to standard error
    (["-y", "20,300", "-f", "csv"], 1),
    (["-y", "20"], 0),  # nothing to warn about
]


def test_full_standard_error(binary):
    with open("/dev/full", "w") as full:
        for args, expected in FULL_ERROR_CASES:
            r = subprocess.run([binary] + args, stdout=subprocess.DEVNULL, stderr=full, timeout=20)
            check(r.returncode == expected, "kestravo %s 2>/dev/full: status %d, expected %d"
                  % (" ".join(args), r.returncode, expected))
    print("ok: a warning lost on a full standard error ends the run with status 1")


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: %s PATH_TO_kestravo" % sys.argv[0])
    binary = os.path.abspath(sys.argv[1])
    test_full_standard_error(binary)
    tmuxlib.require_tmux()
    test_input_ends(binary)
    test_output_closed_early_redirected(binary)
    test_output_closed_early_keyboard(binary)
    test_signals(binary)


if __name__ == "__main__":
    main()
