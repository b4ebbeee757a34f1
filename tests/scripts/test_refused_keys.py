"""Keys the yield entry refuses with the bell: past its 255 characters, and
keys it never takes (Up). The refusals of one burst of input (a paste, keys
that came together, or input that keeps coming within 0.2 s of the input
before, such as a megabyte pasted in 4 KB pieces) ring one bell; keys typed
one at a time, with a pause between them, ring one bell each. Apart from
the bells, a paste writes exactly what the same keys typed one at a time
write.

    python3 test_refused_keys.py PATH_TO_BUILT_kestravo
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ptylib import TITLE_END, YIELD_PROMPT, PtyProgram, check  # noqa: E402

BEL = b"\a"
UP = b"\x1b[A"
LIMIT = 255
APART = 0.4  # between keys typed one at a time: longer than a burst's gaps


def at_entry(binary):
    p = PtyProgram(binary)
    p.read_until(TITLE_END)
    p.send(b"x")
    p.read_until(YIELD_PROMPT)
    return p


def typed(p, keys):
    """Each key sent once the program has answered the one before: a digit
    the entry takes with its echo, a refused key with the bell."""
    written = b""
    for i, key in enumerate(keys):
        refused = key == UP or i >= LIMIT
        if refused:
            time.sleep(APART)
        p.send(key)
        written += p.read(2.0, until=BEL if refused else key)
    return written + p.read(0.3)


def pasted(p, keys):
    p.send(b"".join(keys))
    return p.read(1.0)


CASES = [
    # what, keys, bells typed one at a time, bells pasted
    ("%d digits into the entry" % (LIMIT + 5), [b"1"] * (LIMIT + 5), 5, 1),
    ("Up three times", [UP] * 3, 3, 1),
]


def megabyte_in_pieces(binary):
    """1 MB of digits in 4 KB writes a few milliseconds apart, each read by
    the program on its own: hundreds of reads, one burst, one bell."""
    piece = b"1" * 4096
    with at_entry(binary) as p:
        for _ in range(256):
            p.send(piece)
            p.read(0.002)
        p.read(1.0)
        rings = p.output.count(BEL)
    check(rings == 1, "1 MB pasted in 4 KB pieces rang %d bells, not 1" % rings)
    print("ok: 1 MB pasted in 4 KB pieces rings one bell")


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: %s PATH_TO_kestravo" % sys.argv[0])
    binary = os.path.abspath(sys.argv[1])
    for what, keys, typed_bells, pasted_bells in CASES:
        with at_entry(binary) as p:
            one_by_one = typed(p, keys)
        with at_entry(binary) as p:
            at_once = pasted(p, keys)
        check(one_by_one.count(BEL) == typed_bells,
              "%s typed one at a time: %d bells, not %d" % (what, one_by_one.count(BEL), typed_bells))
        check(at_once.count(BEL) == pasted_bells,
              "%s pasted: %d bells, not %d" % (what, at_once.count(BEL), pasted_bells))
        check(at_once.replace(BEL, b"") == one_by_one.replace(BEL, b""),
              "%s: pasted, the program wrote other bytes than typed one at a time:\n%r\n%r"
              % (what, at_once[-200:], one_by_one[-200:]))
        check(at_once.count(b"1") <= LIMIT, "%s: the entry took more than %d characters" % (what, LIMIT))
    print("ok: the refusals of one burst of keys ring one bell, keys typed one at a time one each, and the "
          "screen's bytes are the same either way")
    megabyte_in_pieces(binary)


if __name__ == "__main__":
    main()
