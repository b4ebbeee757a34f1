"""The program in a pseudo-terminal whose answer to the start's cursor
position query comes late, after the program has stopped waiting for it. The
late answer (ESC [ 1 ; 1 R, from a cursor on row 1) reads like F3, so taken as
a key it would end the title screen's key wait on its own; it must be dropped,
and the keys typed after it must still work.

    python3 test_terminal_late_answer.py PATH_TO_BUILT_kestravo
"""

import os
import pty
import signal
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ptylib import check, read_for  # noqa: E402

YIELD_PROMPT = b"WHAT IS THE YIELD IN KILOTONS"


def main():
    if len(sys.argv) != 2:
        raise SystemExit("usage: %s PATH_TO_kestravo" % sys.argv[0])
    program = sys.argv[1]
    pid, fd = pty.fork()
    if pid == 0:
        os.environ.update({"TERM": "xterm", "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"})
        os.execv(program, [program])
    try:
        start = read_for(fd, 5.0, until=b"\x1b[6n")
        check(b"\x1b[6n" in start, "the program never asked where the cursor stands")
        time.sleep(0.5)  # well past the program's wait for the answer
        os.write(fd, b"\x1b[1;1R")
        after = read_for(fd, 1.0)
        check(YIELD_PROMPT not in after, "the late answer was taken as a key: the title screen ended")
        os.write(fd, b"x")
        after = read_for(fd, 5.0, until=YIELD_PROMPT)
        check(YIELD_PROMPT in after, "a key typed after the late answer did not end the title screen")
    finally:
        os.kill(pid, signal.SIGTERM)
        _, status = os.waitpid(pid, 0)
        os.close(fd)
    check(os.WIFSIGNALED(status) and os.WTERMSIG(status) == signal.SIGTERM,
          "the program did not end by SIGTERM: status %r" % status)
    print("ok: a late answer to the cursor position query is not a key")


if __name__ == "__main__":
    main()
