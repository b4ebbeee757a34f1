"""The terminal's answer to the program's cursor position query (ESC [ row ;
col R) in the awkward forms terminals and slow links give it: cut in two by
the end of the program's wait for it, in pieces with pauses between them,
sent twice, and with empty numbers. No piece of an answer may be taken as a
key: ESC [ 1 ; 1 R and ESC [ ; R read like F3, and `;` or `R` would end the
title screen's key wait, after which the rest would be typed into the yield
entry. A key typed afterwards must still work.

    python3 test_cursor_answers.py PATH_TO_BUILT_kestravo
"""

import os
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
        check(b"1" not in entry and b"R" not in entry,
              "answer %s: pieces of it were typed into the yield entry: %r" % (what, entry))
        p.send(b"7")
        check(b"7" in p.read(1.0, until=b"7"), "answer %s: a key typed afterwards was not echoed" % what)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: %s PATH_TO_kestravo" % sys.argv[0])
    binary = os.path.abspath(sys.argv[1])
    for what, pieces in CASES:
        answer_case(binary, what, pieces)
    print("ok: cursor answers split, in pieces, doubled and with empty numbers are dropped whole; "
          "the keys after them work")


if __name__ == "__main__":
    main()
