"""The terminal's answers to the program's start-up queries in the awkward
forms terminals and slow links give them, with no key typed:

- the cursor position (ESC [ row ; col R): cut in two by the end of the
  program's wait for it, in pieces with pauses between them, sent twice,
  and with empty numbers;
- the cursor shape (a control string, ESC P 1 $ r 2 SP q ST): split across
  the wait, twice, ended by BEL, in its 8-bit form (0x90 ... 0x9C), very long
  or unterminated, and coming after the position answer.

No piece of an answer may be taken as a key: ESC [ 1 ; 1 R and ESC [ ; R
read like F3, and `;`, `R` or any character of a control string would end
the title screen's key wait, after which the rest would be typed into the
yield entry. A key typed afterwards must still work, and a lone ESC P takes
no key typed after a pause.

    python3 test_cursor_answers.py PATH_TO_BUILT_kestravo
"""

import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ptylib import CURSOR_QUERY, TITLE_END, YIELD_PROMPT, PtyProgram, check  # noqa: E402

# What the terminal sends after the query: (seconds after it, bytes), ...
CASES = [
    ("split across the wait: ESC[24 at 150 ms, ;1R at 300 ms", [(0.15, b"\x1b[24"), (0.30, b";1R")]),
    ("split after ESC[: ESC[ at 150 ms, 1;1R at 300 ms", [(0.15, b"\x1b["), (0.30, b"1;1R")]),
    ("split after ESC, all late", [(0.25, b"\x1b"), (0.40, b"[1;1R")]),
    ("in three pieces, all late", [(0.25, b"\x1b[2"), (0.45, b"4;"), (0.65, b"1R")]),
    ("twice at once", [(0.01, b"\x1b[1;1R\x1b[1;1R")]),
    ("twice, the second 50 ms later", [(0.01, b"\x1b[1;1R"), (0.06, b"\x1b[1;1R")]),
    ("with empty numbers, in time", [(0.01, b"\x1b[;R")]),
    ("with empty numbers, late", [(0.40, b"\x1b[;R")]),
]

SHAPE = b"\x1bP1$r2 q\x1b\\"
POSITION = b"\x1b[1;1R"
SHAPE_CASES = [
    ("shape split across the wait", [(0.15, b"\x1bP1$r"), (0.30, b"2 q\x1b\\" + POSITION)]),
    ("shape split after its ESC, across the wait", [(0.15, b"\x1b"), (0.30, b"P1$r2 q\x1b\\" + POSITION)]),
    ("shape split inside its ST, across the wait", [(0.15, b"\x1bP1$r2 q\x1b"), (0.30, b"\\" + POSITION)]),
    ("shape twice", [(0.01, SHAPE + SHAPE + POSITION)]),
    ("shape and position twice", [(0.01, SHAPE + POSITION), (0.05, SHAPE + POSITION)]),
    ("shape ended by BEL", [(0.01, b"\x1bP1$r2 q\a" + POSITION)]),
    ("shape in 8-bit form", [(0.01, b"\x901$r2 q\x9c" + POSITION)]),
    ("shape and position in 8-bit form", [(0.01, b"\x901$r2 q\x9c\x9b1;1R")]),
    ("shape very long", [(0.01, b"\x1bP1$r" + b"2" * 20000 + b" q\x1b\\" + POSITION)]),
    ("shape unterminated", [(0.01, b"\x1bP1$r2 q" + POSITION)]),
    ("shape unterminated, nothing after it", [(0.01, b"\x1bP1$r2 q")]),
    ("position first, shape 30 ms later", [(0.01, POSITION), (0.04, SHAPE)]),
    ("position first, shape 150 ms later", [(0.01, POSITION), (0.16, SHAPE)]),
    ("position first, shape 300 ms later", [(0.01, POSITION), (0.31, SHAPE)]),
]
# What the program may write at the yield entry with no key typed: cursor
# and mode sequences, and nothing a key would echo.
SEQUENCE = re.compile(rb"\x1b\[[0-9;?]*[ ]?[A-Za-z]")


def answer_case(binary, what, pieces):
    with PtyProgram(binary, answer_cursor=False) as p:
        p.read_until(CURSOR_QUERY)
        asked = time.monotonic()
        for at, data in pieces:
            time.sleep(max(0.0, asked + at - time.monotonic()))
            p.send(data)
        p.read(1.0)
        check(TITLE_END in p.output, "answer %s: the title screen never came" % what)
        check(YIELD_PROMPT not in p.output, "answer %s: a piece of it ended the title screen" % what)
        p.send(b"x")
        p.read_until(YIELD_PROMPT)
        entry = p.read(0.5)
        check(SEQUENCE.sub(b"", entry) == b"",
              "answer %s: pieces of it were typed into the yield entry: %r" % (what, entry))
        p.send(b"7")
        check(b"7" in p.read(1.0, until=b"7"), "answer %s: a key typed afterwards was not echoed" % what)


def lone_string_start(binary):
    """ESC P and nothing more: no key (the title screen stays), and the key
    typed after a pause still works."""
    with PtyProgram(binary) as p:
        p.read_until(TITLE_END)
        p.send(b"\x1bP")
        check(YIELD_PROMPT not in p.read(0.8), "a lone ESC P was taken as a key: the title screen ended")
        p.send(b"x")
        p.read_until(YIELD_PROMPT)
        p.send(b"7")
        check(b"7" in p.read(1.0, until=b"7"), "after a lone ESC P, a key typed later was not echoed")


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: %s PATH_TO_kestravo" % sys.argv[0])
    binary = os.path.abspath(sys.argv[1])
    for what, pieces in CASES:
        answer_case(binary, what, pieces)
    print("ok: cursor answers split, in pieces, doubled and with empty numbers are dropped whole; "
          "the keys after them work")
    failures = []
    for what, pieces in SHAPE_CASES:
        try:
            answer_case(binary, what, pieces)
        except AssertionError as e:
            failures.append(str(e))
    check(not failures, "\n".join(failures))
    print("ok: cursor shape answers split, doubled, ended by BEL, 8-bit, very long, unterminated and late "
          "are never keys")
    lone_string_start(binary)
    print("ok: a lone ESC P takes no key typed after a pause")


if __name__ == "__main__":
    main()
