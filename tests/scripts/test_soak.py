"""Random-input soak: the built program with standard input redirected from
1000 seeded random key streams, several at a time.

Every run must end within a time bound, with status 0 when its input ran out
at a key wait (or the program was quit) and status 1 only when the input ran
out inside a line entry, with the "Input past end of file" report; no run may
print a sanitizer report or any other fatal error.

Two kinds of stream:
- scripted streams are random walks through the program's dialogues made of
  answers whose effect is known (accepted and refused yields and windspeeds,
  malformed entries, every menu answer, edits that leave a known entry, line
  feeds inside entries, entries over 255 characters). The walk knows where
  the program stands, so it knows which end each stream must reach and what
  the last screen must show.
- wild streams are bytes of every kind (printable text, control keys, digits,
  long lines, Enter-heavy runs, broken UTF-8). Where they end up cannot be
  told from the bytes, so the transcript decides which end was reached, and
  the status must agree with it.

Redirected input is read one character at a time: a carriage return ends an
entry and a line feed inside an entry is ignored; at a key wait any
character is the key.

    python3 test_soak.py PATH_TO_BUILT_kestravo [RUNS]
"""

import concurrent.futures
import os
import random
import subprocess
import sys
import time

RUNS = 1000
SEED = 20240611
TIMEOUT = 30.0  # per run; a run takes well under a second

END_OF_INPUT = "Input past end of file in module KESTRAVO"
FATAL_MARK = " in module KESTRAVO at address "
CLOSING_LAST_LINE = " OF THEM."
MENU_LINE = "[Q]   QUIT AND RETURN TO DOS"
SANITIZER_MARKS = ("AddressSanitizer", "LeakSanitizer", "runtime error:", "UndefinedBehaviorSanitizer")

# The dialogue states of the walk.
TITLE, YIELD, HIT_RETURN, WIND, WAITS, MENU, CLOSING, DONE = (
    "title", "yield", "hit return", "windspeed", "key waits", "menu", "closing", "done")
ENTRY_STATES = (YIELD, HIT_RETURN, WIND, MENU)

# Yield answers and where each leads: ok, again (cleared, asked again),
# redo (refused by the entry itself), beyond (refused with the HIT RETURN
# pause).
YIELD_ANSWERS = [
    ("20", "ok"), ("200", "ok"), ("201", "ok"), ("0.5", "ok"), ("199999.98", "ok"), ("1e3", "ok"),
    (" 1 5 ", "ok"), ("&H10", "ok"), ("100#", "ok"),
    ("", "again"), ("0", "again"), ("-5", "again"), ("-.5", "again"), ("1e-50", "again"),
    ("abc", "redo"), ("20 KT", "redo"), ("1,2", "redo"), ("1E39", "redo"), ("40000%", "redo"),
    ("2" * 300, "redo"),  # kept to 255 digits: far too large, "Overflow"
    ("200000", "beyond"), ("250000", "beyond"), ("1e30", "beyond"),
]
# Windspeed answers: ok, or again (a refusal message or a malformed entry).
WIND_ANSWERS = [
    ("", "ok"), ("0", "ok"), ("8", "ok"), ("45", "ok"), ("15", "ok"), ("30.5", "ok"),
    ("7.99", "again"), ("45.5", "again"), ("-5", "again"), ("1000", "again"), ("x", "again"),
    ("1,2", "again"), ("1E39", "again"),
]
# Menu answers and how many key waits follow them.
MENU_ANSWERS = [("2", 1), ("3", 1), ("5", 1), ("4", 4), ("1", "scenario"),
                ("7", 0), ("", 0), ("0", 0), ("6", 0), ("02", 0), ("2.0", 0), ("QUIT", 0), ("q1", 0),
                ("1,2", 0), ('"2" x', 0)]
QUIT_ANSWERS = ["q", "Q", " Q", "Q ", '"q"', "q" + " " * 299]
# Keys that end a key wait: any character, a line feed and Ctrl+C included.
WAIT_KEYS = b"x \r\n\x03\x1b\x00Q1"
START_UP_WAITS = 7  # prompt dose, fallout, other parameters, four discussion pages


def typed(rng, text):
    """The keys that leave `text` as the finished entry: the text itself, or
    with line feeds among it (ignored), or after a typed mistake erased with
    Esc, or with a stray character taken back with Backspace."""
    data = text.encode("latin-1")
    way = rng.randrange(4)
    if way == 1 and data:
        at = rng.randrange(len(data) + 1)
        return data[:at] + b"\n" + data[at:]
    if way == 2:
        return b"oops" + b"\x1b" + data
    if way == 3 and len(data) < 255:
        return data + b"z\x08"
    return data


def partial_entry(rng):
    """Keys that leave an entry unfinished: no Enter, no Ctrl+C."""
    alphabet = b"0123456789.-+ eE,abcq\t\n\x08\x1b\x14"
    return bytes(rng.choice(alphabet) for _ in range(rng.randrange(6)))


def scripted_stream(rng):
    """A random walk through the dialogues. Returns the keys, the state the
    input ends in and the number of steps taken."""
    keys = bytearray()
    state, waits, after_waits = TITLE, 0, None
    steps = rng.randrange(1, 40)
    for _ in range(steps):
        if state == TITLE:
            keys.append(rng.choice(WAIT_KEYS))
            state = YIELD
        elif state == YIELD:
            answer, effect = rng.choice(YIELD_ANSWERS)
            keys += typed(rng, answer) + b"\r"
            state = {"ok": WIND, "again": YIELD, "redo": YIELD, "beyond": HIT_RETURN}[effect]
        elif state == HIT_RETURN:
            # The pause is a text entry: a comma refuses it and it comes again.
            answer = rng.choice(["", "x", "whatever", '"a,b"', "1,2"])
            keys += typed(rng, answer) + b"\r"
            state = HIT_RETURN if answer == "1,2" else YIELD
        elif state == WIND:
            answer, effect = rng.choice(WIND_ANSWERS)
            keys += typed(rng, answer) + b"\r"
            if effect == "ok":
                state = after_waits if after_waits else WAITS
                if state == WAITS:
                    waits = START_UP_WAITS
        elif state == WAITS:
            keys.append(rng.choice(WAIT_KEYS))
            waits -= 1
            if waits == 0:
                state = MENU
        elif state == MENU:
            if rng.random() < 0.1:
                keys += typed(rng, rng.choice(QUIT_ANSWERS)) + b"\r"
                state = CLOSING
                continue
            answer, follow = rng.choice(MENU_ANSWERS)
            keys += typed(rng, answer) + b"\r"
            if follow == "scenario":
                state, after_waits = YIELD, MENU
            elif follow:
                state, waits = WAITS, follow
        elif state == CLOSING:
            keys.append(rng.choice(WAIT_KEYS))
            state = DONE
        elif state == DONE:
            keys += b"ignored"  # the program has ended: nothing more is read
            break
    if state in ENTRY_STATES and rng.random() < 0.5:
        keys += partial_entry(rng)
    return bytes(keys), state


def wild_stream(rng):
    kind = rng.randrange(7)
    n = rng.randrange(1, 600)
    if kind == 0:  # printable text with a few Enters
        data = bytes(rng.choice(b"\r" if rng.random() < 0.05 else bytes(range(32, 127))) for _ in range(n))
    elif kind == 1:  # control keys
        data = bytes(rng.randrange(32) for _ in range(n))
    elif kind == 2:  # digits, points, signs and Enters
        data = bytes(rng.choice(b"0123456789.-eE \r\r\r") for _ in range(n))
    elif kind == 3:  # long lines over 255 characters
        data = b"".join(bytes(rng.choice(b"0123456789 aq,") for _ in range(rng.randrange(200, 400))) + b"\r"
                        for _ in range(rng.randrange(1, 5)))
    elif kind == 4:  # Enter-heavy, with line feeds
        data = bytes(rng.choice(b"\r\r\r\r\n1q2x") for _ in range(n))
    elif kind == 5:  # any byte at all: broken UTF-8, Esc, NUL, DEL
        data = bytes(rng.randrange(256) for _ in range(n))
    else:  # a typical start, then noise that ends mid-entry
        data = b"x20\r\r" + bytes(rng.choice(b"xq\r\n12345") for _ in range(n)) + b"12"
    return data


def make_cases(count):
    rng = random.Random(SEED)
    cases = []
    for i in range(count):
        if i % 2 == 0:
            keys, state = scripted_stream(rng)
            cases.append({"name": "scripted-%d" % i, "keys": keys, "state": state})
        else:
            cases.append({"name": "wild-%d" % i, "keys": wild_stream(rng), "state": None})
    return cases


def run_case(binary, case):
    started = time.monotonic()
    try:
        r = subprocess.run([binary], input=case["keys"], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                           timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        return "did not end within %.0f s" % TIMEOUT
    case["seconds"] = time.monotonic() - started
    out = r.stdout.decode("utf-8", errors="replace")
    err = r.stderr.decode("utf-8", errors="replace")
    for mark in SANITIZER_MARKS:
        if mark in err:
            return "sanitizer report:\n" + err[:3000]
    if r.returncode not in (0, 1):
        return "exit status %d; stderr: %s" % (r.returncode, err[:500])
    ran_out_in_entry = END_OF_INPUT in out
    if out.count(FATAL_MARK) != (1 if ran_out_in_entry else 0):
        return "a fatal error other than the end of input:\n" + out[-2000:]
    if r.returncode != (1 if ran_out_in_entry else 0):
        return "exit status %d, but the input ran out %s" % (
            r.returncode, "inside an entry" if ran_out_in_entry else "at a key wait")
    state = case["state"]
    if state is not None:
        expected = 1 if state in ENTRY_STATES else 0
        if r.returncode != expected:
            return "the input ends in the %s state: status %d expected, got %d; last output:\n%s" % (
                state, expected, r.returncode, out[-2500:])
        last = out.rstrip("\n").split("\n")[-30:]
        if state in (CLOSING, DONE) and CLOSING_LAST_LINE not in last:
            return "the closing screen is not the last screen:\n" + "\n".join(last)
        if state == MENU and MENU_LINE not in "\n".join(last):
            return "the menu is not the last screen:\n" + "\n".join(last)
    return None


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit("usage: %s PATH_TO_kestravo [RUNS]" % sys.argv[0])
    binary = os.path.abspath(sys.argv[1])
    count = int(sys.argv[2]) if len(sys.argv) == 3 else RUNS
    cases = make_cases(count)
    started = time.monotonic()
    workers = max(2, (os.cpu_count() or 2))
    failures = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=workers) as pool:
        for case, problem in zip(cases, pool.map(lambda c: run_case(binary, c), cases)):
            if problem:
                failures.append((case, problem))
    elapsed = time.monotonic() - started
    ends = {}
    for case in cases:
        if case["state"] is not None:
            ends[case["state"]] = ends.get(case["state"], 0) + 1
    slowest = max((c.get("seconds", 0) for c in cases), default=0)
    print("%d runs in %.1f s on %d workers (slowest run %.2f s); scripted streams ended in: %s" % (
        len(cases), elapsed, workers, slowest, ", ".join("%s %d" % kv for kv in sorted(ends.items()))))
    for case, problem in failures[:10]:
        print("FAIL %s (keys %r): %s" % (case["name"], case["keys"][:300], problem))
    if failures:
        print("%d of %d runs failed" % (len(failures), len(cases)))
        sys.exit(1)
    print("ok: every run ended as its input says")


if __name__ == "__main__":
    main()
