"""Memory running out, with a test-only library preloaded into the program
whose allocations fail on demand (kestravo_failmalloc.so, built beside it):
failing once, and failing from then on, at many points of the start and
later at the title screen and in an entry; then a key, or SIGTERM. Every way
out must give the terminal back (its settings, autowrap and the cursor)
without needing memory, and end with status 1 (having said "Out of memory")
or by the signal; never by SIGABRT.

    python3 test_out_of_memory.py PATH_TO_BUILT_kestravo
"""

import concurrent.futures
import os
import signal
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ptylib import TITLE_END, YIELD_PROMPT, PtyProgram, built_with_asan, check, describe, shim_path  # noqa: E402

START_POINTS = list(range(1, 60, 4)) + [60, 70, 80, 100, 150]
KEYS = b"x20\r\rxxxx"  # the title's key, a yield, the default windspeed, result screens


def given_back(output):
    """The settings' bytes undone after they were last made."""
    return all(output.rfind(undo) >= output.rfind(make) for make, undo in
               ((b"\x1b[?7l", b"\x1b[?7h"), (b"\x1b[?25l", b"\x1b[?25h")))


def run_case(binary, shim, setting, ending, arm=None, reach=None):
    what = "allocations failing %s%s, then %s" % (setting, " " + reach if reach else "", ending)
    with tempfile.TemporaryDirectory(prefix="kestravo-oom-") as d:
        arm_path = os.path.join(d, "arm")
        env = {"LD_PRELOAD": shim, "KESTRAVO_FAILMALLOC": setting + (":" + arm_path if arm else "")}
        with PtyProgram(binary, env=env) as p:
            if arm:
                arm(p)
                open(arm_path, "w").close()
            p.read(0.3)
            if p.wait_exit(0) is None:
                if ending == "keys":
                    for key in KEYS:
                        p.send(bytes([key]))
                        p.read(0.05)
                else:
                    p.signal(signal.SIGTERM)
                p.read(0.5)
            if p.wait_exit(0) is None:
                p.signal(signal.SIGTERM)
            outcome = p.wait_exit(5.0)
            p.read(0.2)
            check(outcome is not None, "%s: still running" % what)
            check(outcome != ("signal", signal.SIGABRT), "%s: ended by SIGABRT: %r" % (what, p.output[-200:]))
            check(outcome in (("exit", 1), ("signal", signal.SIGTERM), ("exit", 0)),
                  "%s: %s" % (what, describe(outcome)))
            if outcome == ("exit", 1):
                check(b"Out of memory" in p.output, "%s: status 1 without the report: %r" % (what, p.output[-200:]))
            check(p.settings_back(), "%s: %s with the terminal's settings not given back" % (what, describe(outcome)))
            check(given_back(p.output), "%s: %s with autowrap off or the cursor hidden" % (what, describe(outcome)))
            return outcome


def at_title(p):
    p.read_until(TITLE_END)


def in_entry(p):
    p.read_until(TITLE_END)
    p.send(b"x")
    p.read_until(YIELD_PROMPT)
    p.send(b"1")
    p.read_until(b"1")


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: %s PATH_TO_kestravo" % sys.argv[0])
    binary = os.path.abspath(sys.argv[1])
    if built_with_asan(binary):
        print("skipped: the program is built with AddressSanitizer, whose allocator a preloaded one cannot replace")
        return
    shim = shim_path(binary, "failmalloc")
    cases = []
    for ending in ("keys", "SIGTERM"):
        for mode in ("once", "always"):
            cases += [("%s:%d" % (mode, n), ending, None, None) for n in START_POINTS]
            for reach, arm in (("at the title", at_title), ("in the yield entry", in_entry)):
                cases += [("%s:%d" % (mode, n), ending, arm, reach) for n in (1, 2, 5)]
    # Each case has a terminal of its own: they run side by side.
    with concurrent.futures.ThreadPoolExecutor(max_workers=8) as pool:
        outcomes = list(pool.map(lambda case: describe(run_case(binary, shim, *case)), cases))
    print("ok: allocations failing once or from then on, at the start, the title or in an entry, then keys or "
          "SIGTERM: the terminal given back every time; %s" %
          ", ".join("%s %d times" % (o, outcomes.count(o)) for o in sorted(set(outcomes))))


if __name__ == "__main__":
    main()
