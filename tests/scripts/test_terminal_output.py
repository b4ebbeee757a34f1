"""The console demo with standard input and output redirected: the transcript
of plain UTF-8 snapshots, the end of the input, and output into a pipe whose
reader has gone.

    python3 test_terminal_output.py PATH_TO_BUILT_kestravo
"""

import os
import subprocess
import sys
import tempfile

import tmuxlib

FRAME_TOP = "╔" + "═" * 78 + "╗"
TIMEOUT = 15


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def run(demo, keys, stdout=subprocess.PIPE):
    with tempfile.TemporaryFile() as f:
        f.write(keys)
        f.seek(0)
        return subprocess.run([demo], stdin=f, stdout=stdout, stderr=subprocess.PIPE, timeout=TIMEOUT)


def snapshots(data):
    check(b"\x1b" not in data, "an escape sequence in the transcript")
    text = data.decode("utf-8")
    check(text.endswith("\f\n"), "the transcript ends with a form feed line")
    shots = text.split("\f\n")[:-1]
    rows = [shot.split("\n")[:-1] for shot in shots]
    for n, shot in enumerate(rows):
        check(len(shot) == 25, "snapshot %d has %d rows" % (n + 1, len(shot)))
        check(all(row == row.rstrip(" ") for row in shot), "snapshot %d keeps trailing blanks" % (n + 1))
    return rows


def test_transcript(demo):
    result = run(demo, b"hello\rx42\r")
    check(result.returncode == 0, "exit status %d" % result.returncode)
    check(result.stderr == b"", "something on stderr: %r" % result.stderr)
    shots = snapshots(result.stdout)
    # One snapshot when each wait begins (two entries, one key wait), one at the end.
    check(len(shots) == 4, "%d snapshots, not 4" % len(shots))
    first, key_wait, second_entry, last = shots
    check(first[0] == FRAME_TOP and first[19] == "TYPE A WORD?", "the first entry's screen: %r" % first)
    check(first[24] == "ROW 25 STAYS " + "─" * 67, "row 25 in the snapshot")
    check(key_wait[20] == "ENTRY: [hello]" and key_wait[23].endswith("HIT ANY KEY TO CONTINUE"),
          "the key wait's screen: %r" % key_wait)
    check(second_entry[23] == "A NUMBER?", "the number entry's screen: %r" % second_entry)
    check(last[21:24] == ["A NUMBER? 42", "NUMBER: 42", ""], "the last screen: %r" % last)
    print("ok: redirected input and output give plain snapshots, status 0")


def test_input_ends_during_an_entry(demo):
    result = run(demo, b"hel")
    shots = snapshots(result.stdout)
    last = "\n".join(shots[-1])
    check("TYPE A WORD? hel" in last, "the typed part stays: %r" % last)
    check("Input past end of file" in last, "the end of the input reported: %r" % last)
    check("Hit any key" not in last, "no key wait when input is redirected")
    check(result.returncode == 1, "a fatal error ends with status 1, got %d" % result.returncode)
    print("ok: the end of redirected input during an entry is reported")


def test_closed_pipe(demo):
    # The reader is gone before the first write (as when `head -c 100` has
    # had its bytes): every write fails with EPIPE.
    read_end, write_end = os.pipe()
    os.close(read_end)
    with tempfile.TemporaryFile() as f:
        f.write(b"hello\rx42\r")
        f.seek(0)
        proc = subprocess.run([demo], stdin=f, stdout=write_end, stderr=subprocess.PIPE, timeout=TIMEOUT)
    os.close(write_end)
    check(proc.returncode == 0, "exit status %d on a closed pipe" % proc.returncode)
    check(proc.stderr == b"", "a message on a closed pipe: %r" % proc.stderr)
    print("ok: a closed output pipe ends the program quietly with status 0")


def test_closed_input(program, demo):
    # Standard input closed (`<&-`): no key can be read from it, and that is a
    # failed read, not the end of the input: the first screen, then the reason
    # and status 1.
    for binary in (program, demo):
        proc = subprocess.run(["sh", "-c", 'exec "$0" <&-', binary], stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=TIMEOUT)
        name = os.path.basename(binary)
        check(proc.returncode == 1, "%s: exit status %d with input closed" % (name, proc.returncode))
        check(proc.stderr == b"kestravo: read failed: Bad file descriptor\n",
              "%s: the failed read not said: %r" % (name, proc.stderr))
        check(snapshots(proc.stdout), "%s: no snapshot with input closed" % name)
    print("ok: a closed standard input is a failed read, said at once")


def main():
    demo = tmuxlib.console_demo_path(sys.argv)
    test_transcript(demo)
    test_input_ends_during_an_entry(demo)
    test_closed_pipe(demo)
    test_closed_input(sys.argv[1], demo)


if __name__ == "__main__":
    main()
