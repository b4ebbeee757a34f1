"""What the program leaves for the shell when it ends, in a pseudo-terminal
that is not the Linux console:

- With TERM=linux it must still not write the Linux console's cursor forms
  (ESC [ ? N c): any other terminal takes them as a device attributes request
  and its answer lands in the shell after the program has ended.
- A terminal that answers the start's cursor position query only when the
  program is already ending: the answer must be read by the program, not left
  in the input for the shell (which would echo it as ^[[1;1R and run it).

After the program a small reader takes whatever input is left on the
terminal, as the shell would.

    python3 test_terminal_exit_answers.py PATH_TO_BUILT_kestravo
"""

import os
import pty
import re
import signal
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ptylib import check, read_for  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
KEYS = os.path.join(HERE, "fixtures", "typical_run.keys")
DONE = b"[shell done]"
RESTORE_END = b"\x1b[?7h"  # the last of the bytes that give the terminal back


def run(program, term, answer_at_exit):
    """The typical run with TERM=term; the cursor query is answered, late,
    only once the program gives the terminal back when answer_at_exit.
    Returns (the program's output, what the shell found left, its status,
    whether the answer came too late to judge)."""
    with open(KEYS, "rb") as f:
        keys = f.read()
    with tempfile.TemporaryDirectory() as tmp:
        left = os.path.join(tmp, "left")
        # After the program: one read of whatever input is left, in raw mode,
        # waiting up to half a second.
        script = ('"$0"; echo $? > %s.status; stty raw -echo min 0 time 5; '
                  'dd bs=256 count=1 2>/dev/null > %s; printf "%s"') % (left, left, DONE.decode())
        pid, fd = pty.fork()
        if pid == 0:
            os.environ.update({"TERM": term, "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"})
            os.execv("/bin/sh", ["sh", "-c", script, program])
        try:
            out = read_for(fd, 5.0, until=b"\x1b[6n")
            check(b"\x1b[6n" in out, "the program never asked where the cursor stands")
            out += read_for(fd, 0.4)  # past the program's wait for the answer
            # The keys until the program gives the terminal back (the closing
            # screen ends by itself, after its polls, before the key meant
            # for it); the terminal answers as soon as it sees that.
            for key in keys:
                os.write(fd, bytes([key]))
                out += read_for(fd, 0.08, until=RESTORE_END)
                if RESTORE_END in out:
                    break
            if RESTORE_END not in out:
                out += read_for(fd, 5.0, until=RESTORE_END)
            check(RESTORE_END in out, "the program did not give the terminal back")
            if answer_at_exit:
                # The answer comes within the program's wait for it, as a
                # terminal's does; a test held up past that wait (the
                # program has ended, the shell has its status) proves nothing.
                inconclusive = os.path.exists(left + ".status")
                os.write(fd, b"\x1b[1;1R")
            out += read_for(fd, 5.0, until=DONE)
            check(DONE in out, "the shell after the program did not finish")
        finally:
            _, wait_status = os.waitpid(pid, 0)
            os.close(fd)
        check(os.WIFEXITED(wait_status), "the shell did not end normally")
        with open(left, "rb") as f:
            left_over = f.read()
        with open(left + ".status") as f:
            status = int(f.read())
    return out, left_over, status, answer_at_exit and inconclusive


def main():
    if len(sys.argv) != 2:
        raise SystemExit("usage: %s PATH_TO_kestravo" % sys.argv[0])
    program = os.path.abspath(sys.argv[1])
    signal.signal(signal.SIGCHLD, signal.SIG_DFL)

    out, left_over, status, _ = run(program, "linux", answer_at_exit=False)
    check(status == 0, "TERM=linux: exit status %d" % status)
    linux_forms = re.findall(rb"\x1b\[\?[0-9;]*c", out)
    check(not linux_forms, "TERM=linux on a terminal that is not the Linux console: the program "
          "wrote %r, which such a terminal answers into the shell" % linux_forms)
    check(left_over == b"", "TERM=linux: input left for the shell: %r" % left_over)
    print("ok: TERM=linux off the Linux console writes no Linux console cursor forms")

    for _ in range(5):  # a loaded machine can hold the test up past the program's wait
        out, left_over, status, inconclusive = run(program, "xterm", answer_at_exit=True)
        if not inconclusive:
            break
        print("note: the answer was written after the program had ended; again")
    check(not inconclusive, "the test never answered within the program's wait")
    check(status == 0, "late answer: exit status %d" % status)
    check(left_over == b"", "the late answer to the cursor position query was left for the shell: %r"
          % left_over)
    print("ok: an answer still owed at exit is read by the program, not left for the shell")


if __name__ == "__main__":
    main()
