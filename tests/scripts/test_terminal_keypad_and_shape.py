"""The program in a pseudo-terminal that answers its start-up requests:

- The application keypad is on while the program runs (ESC =) and off again
  (ESC >) on every way out, so keypad Enter arrives as ESC O M and ends an
  answer; a stop gives the keypad back and the resumption takes it again.
- The cursor shape the terminal reports (its answer to ESC P $ q SP q
  ESC \\, asked before the cursor position, in time or late) is the one
  given back at the end, a reported 1 ("as configured" in kitty and xterm)
  as 0, their configured shape; with no answer, or a refused request, the
  program never sets the shape at all, so the user's own stays.

    python3 test_terminal_keypad_and_shape.py PATH_TO_BUILT_kestravo
"""

import os
import pty
import re
import signal
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ptylib import check, read_for  # noqa: E402

SHAPE_REQUEST = b"\x1bP$q q\x1b\\"
POSITION_REQUEST = b"\x1b[6n"
YIELD_PROMPT = b"WHAT IS THE YIELD IN KILOTONS"
WIND_PROMPT = b"EFFECTIVE WINDSPEED"
FINAL_PAUSE = 0.6  # a little longer than the pause before the last key wait
SHAPE = re.compile(rb"\x1b\[(\d) q")


def start(program, answer):
    """The program on a pty of its own; `answer` is written once it has asked
    where the cursor stands (bytes, or a list of (seconds after, bytes)).
    Returns (pid, fd, what it wrote so far)."""
    pid, fd = pty.fork()
    if pid == 0:
        os.environ.update({"TERM": "xterm", "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"})
        os.execv(program, [program])
    out = read_for(fd, 5.0, until=POSITION_REQUEST)
    check(POSITION_REQUEST in out, "the program never asked where the cursor stands")
    check(out.index(SHAPE_REQUEST) < out.index(POSITION_REQUEST) if SHAPE_REQUEST in out else False,
          "the cursor shape is not asked before the position: %r" % out)
    asked = time.monotonic()
    for at, data in answer if isinstance(answer, list) else [(0.0, answer)]:
        time.sleep(max(0.0, asked + at - time.monotonic()))
        os.write(fd, data)
    out += read_for(fd, 5.0, until=b"TO CONTINUE")
    return pid, fd, out


def finish(pid, fd, out):
    """Reads what the program writes until it has ended; returns it and the
    wait status."""
    out += read_for(fd, 5.0)
    _, status = os.waitpid(pid, 0)
    os.close(fd)
    return out, status


def keypad_state(out):
    """Whether the last keypad sequence written switched the keypad on."""
    on, off = out.rfind(b"\x1b="), out.rfind(b"\x1b>")
    check(on >= 0, "the application keypad was never switched on")
    return on > off


def test_keypad(program):
    # Keypad Enter in keypad mode ends the answer; Ctrl+C then breaks off the
    # run and a last key ends it.
    pid, fd, out = start(program, b"\x1b[1;1R")
    check(keypad_state(out), "the keypad is not on while the program runs")
    os.write(fd, b"x")
    out += read_for(fd, 5.0, until=YIELD_PROMPT)
    for key in (b"2", b"0", b"\x1bOM"):
        os.write(fd, key)
        out += read_for(fd, 0.1)
    out += read_for(fd, 5.0, until=WIND_PROMPT)
    check(WIND_PROMPT in out, "keypad Enter (ESC O M) did not end the yield answer")
    os.write(fd, b"\x03")
    out += read_for(fd, 5.0, until=b"return to system")
    time.sleep(FINAL_PAUSE)  # keys typed during the final pause are dropped
    os.write(fd, b"x")
    out, status = finish(pid, fd, out)
    check(os.WIFEXITED(status) and os.WEXITSTATUS(status) == 0, "the break did not end with 0: %r" % status)
    check(not keypad_state(out), "the break left the keypad on")

    # A stop gives the keypad back, the resumption takes it again, SIGTERM ends it.
    pid, fd, out = start(program, b"\x1b[1;1R")
    os.kill(pid, signal.SIGTSTP)
    out += read_for(fd, 5.0, until=b"\x1b>")
    check(not keypad_state(out), "the stop left the keypad on")
    os.kill(pid, signal.SIGCONT)
    out += read_for(fd, 5.0, until=b"\x1b=")
    check(keypad_state(out), "the resumption did not switch the keypad on again")
    os.kill(pid, signal.SIGTERM)
    out, status = finish(pid, fd, out)
    check(os.WIFSIGNALED(status) and os.WTERMSIG(status) == signal.SIGTERM, "not ended by SIGTERM: %r" % status)
    check(not keypad_state(out), "SIGTERM left the keypad on")
    print("ok: the application keypad is on while running, off at every way out; ESC O M ends an answer")


POSITION = b"\x1b[1;1R"
# What the terminal answers to the shape and position requests, and the shape
# it must get back (None: it is never told a shape, neither while the program
# runs nor at its end).
SHAPE_CASES = [
    ("as configured (kitty's answer): its default", b"\x1bP1$r1 q\x1b\\" + POSITION, b"0"),
    ("steady block", b"\x1bP1$r2 q\x1b\\" + POSITION, b"2"),
    ("blinking underline", b"\x1bP1$r3 q\x1b\\" + POSITION, b"3"),
    ("steady underline", b"\x1bP1$r4 q\x1b\\" + POSITION, b"4"),
    ("blinking bar", b"\x1bP1$r5 q\x1b\\" + POSITION, b"5"),
    ("steady bar", b"\x1bP1$r6 q\x1b\\" + POSITION, b"6"),
    ("no number: the default", b"\x1bP1$r q\x1b\\" + POSITION, b"0"),
    ("valid by DEC's digit", b"\x1bP0$r2 q\x1b\\" + POSITION, b"2"),
    ("ended by BEL", b"\x1bP1$r4 q\a" + POSITION, b"4"),
    ("8-bit", b"\x901$r4 q\x9c\x9b1;1R", b"4"),
    ("late: after the position", [(0.0, POSITION), (0.15, b"\x1bP1$r4 q\x1b\\")], b"4"),
    ("late: after the wait for the position", [(0.35, b"\x1bP1$r4 q\x1b\\" + POSITION)], b"4"),
    ("no answer", POSITION, None),
    ("no answer to either", b"", None),
    ("request refused", b"\x1bP0$r\x1b\\" + POSITION, None),
    ("a shape out of range", b"\x1bP1$r9 q\x1b\\" + POSITION, None),
]


def test_cursor_shape(program):
    for what, answer, expected in SHAPE_CASES:
        pid, fd, out = start(program, answer)
        out += read_for(fd, 0.2)
        check(YIELD_PROMPT not in out, "%s: the answer was taken as a key at the title screen" % what)
        # The yield entry shows the cursor in the PC's overwrite shape, where a shape is set at all.
        os.write(fd, b"x")
        out += read_for(fd, 5.0, until=YIELD_PROMPT)
        out += read_for(fd, 0.2)
        check(YIELD_PROMPT in out, "%s: the title screen did not end" % what)
        os.kill(pid, signal.SIGTERM)
        out, _ = finish(pid, fd, out)
        shapes = SHAPE.findall(out)
        if expected is None:
            check(not shapes, "%s: the terminal was told shapes %r" % (what, shapes))
        else:
            check(shapes[:1] == [b"4"], "%s: the yield entry's cursor is %r, not an underline" % (what, shapes[:1]))
            check(shapes[-1] == expected,
                  "%s: the shape given back is %r, not %r" % (what, shapes[-1], expected))
    print("ok: the cursor shape reported, in time or late, is given back at the end, 1 as 0; a terminal "
          "that did not say is never told one (%d cases)" % len(SHAPE_CASES))


def main():
    if len(sys.argv) != 2:
        raise SystemExit("usage: %s PATH_TO_kestravo" % sys.argv[0])
    program = os.path.abspath(sys.argv[1])
    signal.signal(signal.SIGCHLD, signal.SIG_DFL)
    test_keypad(program)
    test_cursor_shape(program)


if __name__ == "__main__":
    main()
