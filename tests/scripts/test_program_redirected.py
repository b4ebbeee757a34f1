"""The built program with standard input redirected from a file of keys: the
whole start-up sequence, the menu (with a refused answer and a redraw) and
the closing screen, ending with status 0; input that cannot be read (a
directory, a closed descriptor) ends it with status 1, saying why.

Redirected input is read one character at a time: a carriage return ends an
entry, and any character, a line feed included, is a key at a key wait, so
the key file uses carriage returns only.

    python3 test_program_redirected.py PATH_TO_BUILT_kestravo
"""

import os
import shlex
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tmuxlib  # noqa: E402
from test_program_tmux import final_rows  # noqa: E402

TIMEOUT = 15.0

KEYS = (
    b"x"              # title
    b"20\r"           # yield
    b"\r"             # windspeed: the default 15
    b"xxx"            # prompt dose, fallout, other parameters
    b"xxxx"           # the four discussion pages
    b"7\r"            # not a choice: the menu again
    b"1,2\r"          # refused by the entry: Redo from start
    b"2\r"            # the fallout screen
    b"x"
    b"q\r"            # quit
)

CLOSING_ROW_2 = " THIS PROGRAM IS BASED ON A MILITARY PUBLICATION THAT IS NOT CLASSIFIED"
CLOSING_ROW_12 = " OF THEM."


def in_terminal(binary, keys):
    """Output to a real terminal, input from the key file: the exit status,
    the final rows, and whether the terminal's settings came back."""
    with tempfile.NamedTemporaryFile(prefix="kestravo-keys-", delete=False) as f:
        f.write(keys)
        path = f.name
    try:
        command = ["sh", "-c", "exec %s < %s" % (shlex.quote(binary), shlex.quote(path))]
        with tmuxlib.Session(command, width=80, height=25, env={"LC_ALL": "C.UTF-8"}) as s:
            status = s.wait_exit(TIMEOUT)
            return status, final_rows(s), s.stty_after() == s.stty_before()
    finally:
        os.unlink(path)


def run_in_terminal(binary, keys, name):
    status, rows, restored = in_terminal(binary, keys)
    assert status == 0, "%s: exit status %d; screen:\n%s" % (name, status, "\n".join(rows))
    assert rows[0] == "" and rows[1] == CLOSING_ROW_2 and rows[11] == CLOSING_ROW_12, \
        "%s: the closing screen is not the last thing shown:\n%s" % (name, "\n".join(rows))
    assert restored, "%s: terminal settings changed" % name
    print("ok: %s" % name)


# A line that only the named screen shows.
MARKS = [
    ("title", "║ KESTRAVO.EXE  ║"),
    ("closing", " THIS PROGRAM IS BASED ON A MILITARY PUBLICATION"),
    ("menu", "[1]   INPUT YIELD AND WINDSPEED INFORMATION"),
    ("windspeed", "EFFECTIVE WINDSPEED [8 TO 45 MPH]"),
    ("yield", "WHAT IS THE YIELD IN KILOTONS"),
    ("prompt dose", "COMBINED GAMMA AND NEUTRON IN RADS"),
    ("fallout", "EARLY FALLOUT FROM"),
    ("other parameters", "═OTHER PARAMETERS═"),
    ("discussion 1", "It is unlikely that a normalized H+1 doserate"),
    ("discussion 2", "THE FOLLOWING IS ESTIMATES OF THE JAPAN WW2"),
    ("discussion 3", "A a weapon is detonated by bringing a mass"),
    ("discussion 4", "The activation product gammas from a nuclear"),
]

SCREENS = ["title", "yield", "windspeed", "prompt dose", "fallout", "other parameters",
           "discussion 1", "discussion 2", "discussion 3", "discussion 4",
           "menu", "fallout", "menu", "closing"]


def screen_name(snapshot):
    for name, mark in MARKS:
        if mark in snapshot:
            return name
    return None


def run_with_output_piped(binary, keys, name):
    """Neither end a terminal: the program writes a transcript of the screens
    it waited on, separated by form feeds."""
    env = dict(os.environ, LC_ALL="C.UTF-8")
    r = subprocess.run([binary], input=keys, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                       env=env, timeout=TIMEOUT)
    assert r.returncode == 0, "%s: exit status %d: %s" % (name, r.returncode, r.stderr.decode())
    names = []
    for snapshot in r.stdout.decode("utf-8").split("\f"):
        current = screen_name(snapshot)
        if current and (not names or names[-1] != current):
            names.append(current)
    assert names == SCREENS, "%s: screens in this order:\n  %s\nexpected:\n  %s" % (
        name, names, SCREENS)
    print("ok: %s" % name)


# The key labels switched on (Ctrl+T) during an entry that the end of the
# input cuts short: the fatal error report ends the program, and row 25 is
# left blank behind it as at every other end. (A transcript takes no page
# while an entry is being typed, so only its last page shows the end.)
LABELS_THEN_END = b"x 1\x14234"
FATAL_REPORT = "Input past end of file in module KESTRAVO at address "


def labels_cleared_in_transcript(binary):
    env = dict(os.environ, LC_ALL="C.UTF-8")
    r = subprocess.run([binary], input=LABELS_THEN_END, stdout=subprocess.PIPE,
                       stderr=subprocess.PIPE, env=env, timeout=TIMEOUT)
    assert r.returncode == 1, "exit status %d" % r.returncode
    # Each page: 25 rows, each ended by a newline, then a form feed line.
    pages = r.stdout.decode("utf-8").split("\f\n")
    assert pages[-1] == "", "the transcript does not end with a whole page"
    last = pages[-2].split("\n")[:-1]
    assert any(row.startswith(FATAL_REPORT) for row in last), "\n".join(last)
    assert len(last) == 25 and last[24] == "", "row 25 at the end: %r" % last[24:]
    print("ok: the key labels are gone after the fatal error report (transcript)")


def labels_cleared_in_terminal(binary):
    status, rows, restored = in_terminal(binary, LABELS_THEN_END)
    assert status == 1, "exit status %d; screen:\n%s" % (status, "\n".join(rows))
    assert any(row.startswith(FATAL_REPORT) for row in rows), "\n".join(rows)
    assert rows[24] == "", "row 25 at the end: %r" % rows[24]
    assert restored, "terminal settings changed"
    print("ok: the key labels are gone after the fatal error report (terminal)")


# Redirected input that cannot be read is no end of input: the program says
# why and ends as failed, the terminal given back.
UNREADABLE = [("a directory", "< /", "Is a directory"), ("a closed descriptor", "<&-", "Bad file descriptor")]


def read_failures_piped(binary):
    env = dict(os.environ, LC_ALL="C.UTF-8")
    for what, redirect, reason in UNREADABLE:
        r = subprocess.run(["sh", "-c", 'exec "$0" %s' % redirect, binary], stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, env=env, timeout=TIMEOUT)
        assert r.returncode == 1 and r.stderr == b"kestravo: read failed: %s\n" % reason.encode(), \
            "input from %s: exit status %d, %r" % (what, r.returncode, r.stderr)
        assert screen_name(r.stdout.decode("utf-8")) == "title", "input from %s: %r" % (what, r.stdout[:200])
    print("ok: redirected input that cannot be read is said, status 1 (output piped)")


def read_failures_in_terminal(binary):
    for what, redirect, reason in UNREADABLE:
        command = ["sh", "-c", "exec %s %s" % (shlex.quote(binary), redirect)]
        with tmuxlib.Session(command, width=80, height=25, env={"LC_ALL": "C.UTF-8"}) as s:
            status = s.wait_exit(TIMEOUT)
            rows = final_rows(s)
            restored = s.stty_after() == s.stty_before()
        assert status == 1, "input from %s: exit status %d; screen:\n%s" % (what, status, "\n".join(rows))
        assert any("kestravo: read failed: " + reason in row for row in rows), "\n".join(rows)
        assert restored, "input from %s: terminal settings changed" % what
    print("ok: redirected input that cannot be read is said, status 1, the terminal given back")


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: %s PATH_TO_kestravo" % sys.argv[0])
    binary = os.path.abspath(sys.argv[1])
    run_with_output_piped(binary, KEYS, "output piped too: every screen in order")
    labels_cleared_in_transcript(binary)
    read_failures_piped(binary)
    tmuxlib.require_tmux()
    labels_cleared_in_terminal(binary)
    read_failures_in_terminal(binary)
    # The input ends right after the quit answer: the closing wait's first
    # poll meets the end of the input and ends the program.
    run_in_terminal(binary, KEYS, "input ends at the closing wait")
    # One more character waits: the closing wait takes it at its first poll.
    run_in_terminal(binary, KEYS + b"x", "a key waits at the closing wait")


if __name__ == "__main__":
    main()
