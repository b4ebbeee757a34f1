"""Reads, writes and polls made awkward by a test-only library preloaded
into the program (kestravo_iofault.so, built beside it): calls interrupted
(EINTR), refused for now (EAGAIN) and cut short, in seeded pseudo-random
order. The program must write exactly the bytes of a clean run, on a
terminal (the typical run typed key by key) and as a transcript (keys and
screens redirected), and end the same way.

    python3 test_io_injection.py PATH_TO_BUILT_kestravo
"""

import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ptylib import TITLE_END, PtyProgram, built_with_asan, check, describe, shim_path  # noqa: E402

TYPICAL_RUN = b"x" + b"20\r" + b"\r" + b"xxxxxxx" + b"2\r" + b"x" + b"q\r" + b"x"
SEEDS = (1, 2, 3, 4)
QUIET = 0.15


def injected(shim, seed, binary):
    env = {"KESTRAVO_IOFAULT": "%d:40" % seed, "LD_PRELOAD": shim}
    if built_with_asan(binary):
        # The sanitizer's runtime need not come first for a library that
        # only wraps system calls.
        env["ASAN_OPTIONS"] = "verify_asan_link_order=0"
    return env


def terminal_run(binary, env=None):
    with PtyProgram(binary, env=env) as p:
        p.read_until(TITLE_END)
        for key in TYPICAL_RUN:
            p.send(bytes([key]))
            p.read(QUIET)
            while p.read(QUIET):
                pass
        outcome = p.wait_exit(5.0)
        p.read(0.2)
        return p.output, outcome


def transcript_run(binary, env=None):
    with tempfile.TemporaryFile() as keys:
        keys.write(TYPICAL_RUN)
        keys.seek(0)
        r = subprocess.run([binary], stdin=keys, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                           env=dict(os.environ, **(env or {})), timeout=30)
    return r.stdout + r.stderr, ("exit", r.returncode)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: %s PATH_TO_kestravo" % sys.argv[0])
    binary = os.path.abspath(sys.argv[1])
    shim = shim_path(binary, "iofault")
    for mode, run in (("on a terminal", terminal_run), ("as a transcript", transcript_run)):
        clean, clean_outcome = run(binary)
        check(clean_outcome == ("exit", 0), "the clean run %s: %s" % (mode, describe(clean_outcome)))
        for seed in SEEDS:
            output, outcome = run(binary, injected(shim, seed, binary))
            check(outcome == clean_outcome, "seed %d %s: %s" % (seed, mode, describe(outcome)))
            at = next((i for i, (a, b) in enumerate(zip(output, clean)) if a != b), min(len(output), len(clean)))
            check(output == clean, "seed %d %s: %d bytes instead of %d, first difference at %d: %r against %r"
                  % (seed, mode, len(output), len(clean), at, output[at:at + 40], clean[at:at + 40]))
        print("ok: with reads, writes and polls interrupted, refused for now and cut short (seeds %s), the run %s "
              "writes the clean run's %d bytes" % (", ".join(map(str, SEEDS)), mode, len(clean)))


if __name__ == "__main__":
    main()
