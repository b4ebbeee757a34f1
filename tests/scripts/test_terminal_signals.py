"""Signals from outside while the console demo runs in tmux: the ones that end
the process and the crash signals must give the terminal back (settings,
cursor, autowrap) and end the process by that signal, leaving the last screen;
SIGTSTP must give the terminal back and stop, and SIGCONT must take it again
and repaint the whole screen.

    python3 test_terminal_signals.py PATH_TO_BUILT_kestravo
"""

import os
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tmuxlib  # noqa: E402
from tmuxlib import check, pane_flags  # noqa: E402

FRAME_TOP = "╔" + "═" * 78 + "╗"
PROMPT = "TYPE A WORD?"


def process_state(pid):
    with open("/proc/%d/stat" % pid) as f:
        return f.read().rsplit(")", 1)[1].split()[0]


def wait_state(pid, wanted, timeout=5.0):
    deadline = time.monotonic() + timeout
    while process_state(pid) not in wanted:
        if time.monotonic() > deadline:
            raise AssertionError("process %d never reached state %s" % (pid, wanted))
        time.sleep(0.02)


def test_ending_signal(demo, signum):
    name = signal.Signals(signum).name
    with tmuxlib.Session([demo]) as s:
        s.wait_for(PROMPT)
        s.send_text("abc")
        s.wait_for(PROMPT + " abc")
        check(s.stty_now() != s.stty_before(), "%s: raw mode before the signal" % name)
        s.signal(signum)
        status = s.wait_exit()
        check(status == 128 + signum, "%s: exit status %d, not by the signal" % (name, status), s)
        check(s.stty_after() == s.stty_before(), "%s: terminal settings not restored" % name)
        wrap, cursor = pane_flags(s)
        check(wrap and cursor, "%s: autowrap %s, cursor shown %s" % (name, wrap, cursor), s)
        rows = s.capture()
        check(rows[0] == FRAME_TOP and rows[19].startswith(PROMPT + " abc"), "%s: the last screen stays" % name, s)
    print("ok: %s restores the terminal and ends the process by the signal" % name)


def test_stop_and_continue(demo):
    with tmuxlib.Session([demo]) as s:
        full = s.wait_for(PROMPT)
        raw = s.stty_now()
        check(raw != s.stty_before(), "raw mode while running")
        pid = s.pid()
        s.signal(signal.SIGTSTP)
        wait_state(pid, "T")
        check(s.stty_now() == s.stty_before(), "settings restored while stopped")
        wrap, cursor = pane_flags(s)
        check(wrap and cursor, "autowrap and cursor back while stopped", s)

        # Something else draws over the screen while the program is stopped.
        with open(s.pane_tty(), "w") as tty:
            tty.write("\x1b[H\x1b[2Jscribbled over\r\n")
        s.wait_for("scribbled over")

        s.signal(signal.SIGCONT)
        s.wait_until(lambda rows: rows == full, what="the whole screen repainted")
        check(s.stty_now() == raw, "raw mode again after SIGCONT")
        check(s.cursor() == (20, 14, True), "the cursor back at the entry: %r" % (s.cursor(),), s)
        check(not pane_flags(s)[0], "autowrap off again", s)

        finish_from_the_word(s)
        check(s.stty_after() == s.stty_before(), "terminal settings not restored at the end")
    print("ok: SIGTSTP gives the terminal back and stops; SIGCONT takes it again and repaints")


def finish_from_the_word(s):
    """From the demo's word entry to its normal end, status 0."""
    s.send_text("go")
    s.send_keys("Enter")
    s.wait_for("HIT ANY KEY")
    s.send_keys("x")
    s.wait_for("A NUMBER?")
    s.send_keys("Enter")
    status = s.wait_exit()
    check(status == 0, "exit status %d" % status, s)


def test_settings_changed_while_stopped(demo):
    # While the program is stopped the user changes a setting in the shell
    # (here the erase character). Continued, the program takes the settings it
    # finds as the ones to give back: its end keeps the change.
    with tmuxlib.Session([demo]) as s:
        s.wait_for(PROMPT)
        pid = s.pid()
        s.signal(signal.SIGTSTP)
        wait_state(pid, "T")
        r = subprocess.run(["stty", "-F", s.pane_tty(), "erase", "^H"], stderr=subprocess.PIPE)
        check(r.returncode == 0, "stty failed: %r" % r.stderr)
        changed = s.stty_now()
        check(changed != s.stty_before(), "the setting changed")
        s.signal(signal.SIGCONT)
        wait_state(pid, "SR")
        finish_from_the_word(s)
        check(s.stty_after() == changed, "the settings found at the resumption not given back")
    print("ok: settings changed while stopped are the ones given back")


def main():
    demo = tmuxlib.console_demo_path(sys.argv)
    tmuxlib.require_tmux()
    for signum in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT, signal.SIGQUIT,
                   signal.SIGSEGV, signal.SIGABRT):
        test_ending_signal(demo, signum)
    test_stop_and_continue(demo)
    test_settings_changed_while_stopped(demo)


if __name__ == "__main__":
    main()
