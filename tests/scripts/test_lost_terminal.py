"""The program's terminal goes away (its emulator closes, the connection
drops) at a key wait, in an entry and while the output waits for its
reader, with the terminal as the program's controlling terminal (the kernel
sends SIGHUP) and as a terminal it was only given (no signal comes; reads
and writes fail). A lost terminal must never end the program with status 0,
and must end it the same way wherever it happens: the way SIGHUP ends it.

    python3 test_lost_terminal.py PATH_TO_BUILT_kestravo
"""

import os
import signal
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ptylib import TITLE_END, YIELD_PROMPT, PtyProgram, check, describe  # noqa: E402


def at_key_wait(p):
    p.read_until(TITLE_END)


def in_entry(p):
    p.read_until(TITLE_END)
    p.send(b"x")
    p.read_until(YIELD_PROMPT)
    p.send(b"12")
    p.read_until(b"12")


def while_output_waits(p):
    p.read_until(TITLE_END)
    p.fill_output()


MOMENTS = (("at the title's key wait", at_key_wait), ("in the yield entry", in_entry),
           ("while the output waits for its reader", while_output_waits))


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: %s PATH_TO_kestravo" % sys.argv[0])
    binary = os.path.abspath(sys.argv[1])
    for controlling in (True, False):
        terminal = "the controlling terminal" if controlling else "a terminal that is not the controlling one"
        for moment, reach in MOMENTS:
            with PtyProgram(binary, controlling=controlling) as p:
                reach(p)
                p.hang_up()
                outcome = p.wait_exit(2.0)
                check(outcome is not None, "%s lost %s: still running" % (terminal, moment))
                check(outcome == ("signal", signal.SIGHUP),
                      "%s lost %s: %s, not ended by SIGHUP" % (terminal, moment, describe(outcome)))
        print("ok: %s lost at a key wait, in an entry or while the output waits ends the program by SIGHUP"
              % terminal)


if __name__ == "__main__":
    main()
