"""Memory running out, with a test-only library preloaded into the program
whose allocations fail on demand (kestravo_failmalloc.so, built beside it):

- the interactive program: failing once, and failing from then on, at many
  points of the start and later at the title screen and in an entry; then a
  key, or SIGTERM. Every way out must give the terminal back (its settings,
  autowrap and the cursor) without needing memory, and end with status 1
  (having said "Out of memory") or by the signal; never by SIGABRT.
- the command line, every form (each format, --help, --version, refusals,
  an input file): failing once counted from the process's start, and from
  the Nth on counted from main or from the start. Each run either gives the
  same output and status as without the failure, or ends with status 1 and
  "kestravo: Out of memory" as its last line; never by a signal.
- nothing is allocated before main: the program's own start (its static
  initialisation) makes no allocation at all.

    python3 test_out_of_memory.py PATH_TO_BUILT_kestravo
"""

import concurrent.futures
import os
import re
import signal
import subprocess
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


FORMS = [
    ["-y", "20", "-f", "json"], ["-y", "20", "-f", "csv"], ["-y", "20", "-f", "svg"],
    ["-y", "20", "-f", "kml", "--at", "30,-140"], ["-y", "20", "-f", "geojson", "--at", "30,-140"],
    ["-y", "20"], ["-y", "1,300", "-w", "8:45:37", "-f", "jsonl"], ["--help"], ["--version"],
    ["-y", "0"], ["-y", "20", "-w", "99"], ["--bogus"], ["-y", "20", "--time", "2", "--shelter", "basement", "-f", "csv"],
    ["-i", "-", "-f", "json"],
]
RECORDS = b"yield_kt,windspeed_mph\n20,15\n300,30\n"


def run_form(binary, env, form):
    r = subprocess.run([binary] + form, input=RECORDS, capture_output=True, env=dict(os.environ, **env), timeout=30)
    return r.returncode, r.stdout, r.stderr


def allocations_before_main(binary, shim):
    """(at load, at start) as the shim counts them: the shared libraries'
    constructors, then the program's own start up to main."""
    code, _, err = run_form(binary, {"LD_PRELOAD": shim, "KESTRAVO_FAILMALLOC": "count"}, ["--version"])
    found = re.search(rb"failmalloc: (\d+) at load, (\d+) at start\n", err)
    check(code == 0 and found is not None, "the shim's count: status %d, %r" % (code, err))
    return int(found.group(1)), int(found.group(2))


def test_command_line(binary, shim):
    at_load, at_start = allocations_before_main(binary, shim)
    check(at_start == 0, "%d allocations in the program's start, before main" % at_start)
    # Every failure from the process's start, once; from main on, from the
    # first allocation on; from the start, once the C++ runtime's own reserve
    # for exceptions is made (without it no exception can be thrown at all).
    settings = [({"KESTRAVO_FAILMALLOC_FROM": "start"}, "once:%d" % n) for n in range(1, at_load + 8)]
    settings += [({}, "always:%d" % n) for n in list(range(1, 40)) + [50, 70, 100, 150, 200, 300]]
    settings += [({"KESTRAVO_FAILMALLOC_FROM": "start"}, "always:%d" % n) for n in range(at_load + 1, at_load + 6)]
    cases = [(form, extra, setting) for form in FORMS for extra, setting in settings]

    def judge(case):
        form, extra, setting = case
        want = run_form(binary, {}, form)
        code, out, err = run_form(binary, dict(extra, LD_PRELOAD=shim, KESTRAVO_FAILMALLOC=setting), form)
        what = "%s with allocations failing %s%s" % (" ".join(form), setting, " from the start" if extra else "")
        if code < 0:
            check(False, "%s: ended by %s: %r" % (what, signal.Signals(-code).name, err[-200:]))
        elif code == 1 and err.endswith(b"kestravo: Out of memory\n"):
            return "out of memory"
        else:
            check((code, out, err) == want, "%s: status %d, %r, not as without the failure (%d)" %
                  (what, code, err[-200:], want[0]))
        return "as without it"

    with concurrent.futures.ThreadPoolExecutor(max_workers=8) as pool:
        outcomes = list(pool.map(judge, cases))
    print("ok: the command line, %d forms, allocations failing once from the start or from the Nth on: never a "
          "signal; %d runs out of memory (status 1, said), %d as without the failure; no allocation before main "
          "(%d at load, by the libraries)" % (len(FORMS), outcomes.count("out of memory"),
                                              outcomes.count("as without it"), at_load))


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: %s PATH_TO_kestravo" % sys.argv[0])
    binary = os.path.abspath(sys.argv[1])
    if built_with_asan(binary):
        print("skipped: the program is built with AddressSanitizer, whose allocator a preloaded one cannot replace")
        return
    shim = shim_path(binary, "failmalloc")
    test_command_line(binary, shim)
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
