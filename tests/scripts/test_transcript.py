"""The whole program with its keys from a file and its output into a file:
the transcript of the typical run (title, the yield 20 and the default
windspeed, the three result screens, the four discussion pages, the menu,
the fallout screen again, the menu, quit, the closing screen) must be the
checked one, snapshot for snapshot and character for character.

    python3 test_transcript.py PATH_TO_BUILT_kestravo

fixtures/typical_run.keys holds the keys; fixtures/typical_run.transcript the
expected output: one snapshot of the 25 rows (trailing blanks removed) each
time the program starts waiting for a key or an entry, each followed by a
line holding a form feed.
"""

import difflib
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, "fixtures")


def readable(transcript):
    """Snapshots numbered, so that a difference says where it is."""
    lines, shot = [], 1
    for line in transcript.split("\n"):
        if line == "\f":
            lines.append("---- end of snapshot %d ----" % shot)
            shot += 1
        else:
            lines.append(line)
    return lines


# Snapshots of the checked transcript that must equal the golden screens
# worked out on their own (tests/screens/fixtures), so the
# transcript cannot drift from them when it is checked again.
ANCHORS = {
    1: "screens/fixtures/title-screen.txt",
    4: "screens/fixtures/promptdose-20kt-15mph.txt",
    5: "screens/fixtures/fallout-20kt-15mph.txt",
    6: "screens/fixtures/otherparams-20kt-15mph.txt",
    7: "screens/fixtures/discussion-page1.txt",
    8: "screens/fixtures/discussion-page2.txt",
    9: "screens/fixtures/discussion-page3.txt",
    10: "screens/fixtures/discussion-page4.txt",
    12: "screens/fixtures/fallout-20kt-15mph.txt",
    14: "screens/fixtures/closing-screen.txt",
}


def rows(text):
    return [line.rstrip(" ") for line in text.rstrip("\n").split("\n")]


def check_anchors(expected):
    shots = expected.split("\f\n")
    tests_dir = os.path.dirname(HERE)
    for number, fixture in ANCHORS.items():
        with open(os.path.join(tests_dir, fixture), encoding="utf-8") as f:
            golden = rows(f.read())
        if number > len(shots) or rows(shots[number - 1]) != golden:
            sys.exit("snapshot %d of the checked transcript is not %s" % (number, fixture))


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: %s PATH_TO_kestravo" % sys.argv[0])
    binary = os.path.abspath(sys.argv[1])
    with open(os.path.join(FIXTURES, "typical_run.keys"), "rb") as keys:
        result = subprocess.run([binary], stdin=keys, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                timeout=60)
    if result.returncode != 0:
        sys.exit("exit status %d; stderr: %r" % (result.returncode, result.stderr))
    with open(os.path.join(FIXTURES, "typical_run.transcript"), "rb") as f:
        expected = f.read()
    check_anchors(expected.decode("utf-8"))
    if result.stdout != expected:
        diff = difflib.unified_diff(readable(expected.decode("utf-8")),
                                    readable(result.stdout.decode("utf-8", errors="replace")),
                                    "expected", "actual", lineterm="", n=2)
        sys.exit("the transcript differs:\n" + "\n".join(diff))
    print("ok: the typical run's transcript, %d snapshots" % expected.count(b"\f\n"))


if __name__ == "__main__":
    main()
