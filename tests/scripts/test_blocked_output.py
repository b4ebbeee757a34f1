"""The program's terminal stops taking its output (a hung terminal emulator,
a stalled ssh session): the script stops reading and makes the program
repaint until its output waits for the reader. The signals that end the
program must still end it, within a second and by that signal, with the
terminal's settings given back (which needs no output); SIGTSTP must stop it
with the settings given back, and SIGCONT resume it. Both with the terminal
in blocking mode and with its descriptors set non-blocking by someone else. And a SIGCONT that
comes while a stop is still giving the terminal back resumes the program.

    python3 test_blocked_output.py PATH_TO_BUILT_kestravo
"""

import os
import signal
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ptylib import TITLE_END, PtyProgram, check, describe  # noqa: E402

END_SIGNALS = (signal.SIGTERM, signal.SIGHUP, signal.SIGINT, signal.SIGQUIT)
TAKE_TERMINAL = b"\x1b[?7l\x1b[?25l"  # autowrap off, cursor hidden: the settings' bytes
MODES = (("blocking", False), ("non-blocking", True))


def blocked_program(binary, nonblocking):
    p = PtyProgram(binary, nonblocking=nonblocking)
    p.read_until(TITLE_END)
    check(not p.settings_back(), "the program did not take the terminal")
    p.fill_output()
    return p


def test_end_signals(binary):
    for mode, nonblocking in MODES:
        for signum in END_SIGNALS:
            what = "%s while the %s output waits" % (signal.Signals(signum).name, mode)
            with blocked_program(binary, nonblocking) as p:
                sent = time.monotonic()
                p.signal(signum)
                outcome = p.wait_exit(1.0)
                check(outcome is not None, "%s: still running after a second" % what)
                check(outcome == ("signal", signum), "%s: %s" % (what, describe(outcome)))
                check(p.settings_back(), "%s: the terminal's settings were not given back" % what)
                took = time.monotonic() - sent
        print("ok: with %s output waiting for its reader, SIGTERM, SIGHUP, SIGINT and SIGQUIT end the program "
              "by the signal with the settings given back (the last in %.0f ms)" % (mode, took * 1000))


def test_stop(binary):
    for mode, nonblocking in MODES:
        what = "SIGTSTP while the %s output waits" % mode
        with blocked_program(binary, nonblocking) as p:
            p.signal(signal.SIGTSTP)
            check(p.wait_state("T", 1.0), "%s: the program did not stop (state %s)" % (what, p.state()))
            check(p.settings_back(), "%s: the settings were not given back while stopped" % what)
            p.signal(signal.SIGCONT)
            # The reader takes the output again: the program finishes the
            # write it was in, then takes the terminal again and repaints.
            after = p.read(1.5)
            check(p.state() != "T", "%s: still stopped after SIGCONT" % what)
            check(not p.settings_back(), "%s: the settings were not taken again after SIGCONT" % what)
            taken = after.rfind(TAKE_TERMINAL)
            check(taken >= 0 and TITLE_END in after[taken:], "%s: no repaint after SIGCONT" % what)
            p.signal(signal.SIGTERM)
            outcome = p.wait_exit(1.0)
            check(outcome == ("signal", signal.SIGTERM), "%s, then SIGTERM: %s" % (what, describe(outcome)))
            check(p.settings_back(), "%s, then SIGTERM: the settings were not given back" % what)
        print("ok: with %s output waiting for its reader, SIGTSTP stops the program with the settings given "
              "back, SIGCONT resumes and repaints" % mode)


def test_continue_during_stop(binary):
    """A terminal that never answers the cursor position query: giving the
    terminal back for a stop waits a little for the answer, and a SIGCONT
    that comes meanwhile must resume the program rather than leave it
    stopped."""
    with PtyProgram(binary, answer_cursor=False) as p:
        p.read_until(TITLE_END, seconds=5.0)
        p.signal(signal.SIGTSTP)
        p.read_until(b"\x1b[?7h")  # the last of the bytes that give the terminal back
        p.signal(signal.SIGCONT)
        resumed = p.read(1.5)
        check(p.state() != "T", "SIGCONT during the stop: the program stayed stopped")
        check(TAKE_TERMINAL in resumed and TITLE_END in resumed, "SIGCONT during the stop: no repaint")
    print("ok: a SIGCONT that comes while a stop gives the terminal back resumes the program")


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: %s PATH_TO_kestravo" % sys.argv[0])
    binary = os.path.abspath(sys.argv[1])
    test_end_signals(binary)
    test_stop(binary)
    test_continue_during_stop(binary)


if __name__ == "__main__":
    main()
