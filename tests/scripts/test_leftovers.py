"""The terminal tests' check that they leave nothing running finds what
outlives a terminal: a shell stand-in that ignores the hangup, a process
that made a session of its own, GNU screen detaching instead of quitting,
and the same behind a real X terminal; a stand-in that ends with its
terminal passes.

    python3 test_leftovers.py [ANY]      (the argument, the program's path, is not used)
"""

import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import failures  # noqa: E402
import proclib  # noqa: E402
import tmuxlib  # noqa: E402
import xvfblib  # noqa: E402

STAND_IN = "echo ready; exec cat > /dev/null"

# What runs in a tmux pane, and the command lines that must be reported as
# left running (none: the check passes).
TMUX_CASES = [
    ("a stand-in that ends with its terminal", ["sh", "-c", STAND_IN], []),
    ("a stand-in that ignores the hangup",
     ["sh", "-c", "trap '' HUP; echo ready; exec sleep 101"], ["sleep 101"]),
    ("a process in a session of its own",
     ["sh", "-c", "setsid sleep 102 & " + STAND_IN], ["sleep 102"]),
    ("GNU screen detaching on the hangup",
     ["screen", "-c", "{rc}", "sh", "-c", STAND_IN], ["SCREEN -c {rc} sh -c " + STAND_IN, "cat"]),
]


def left_by(run):
    """The command lines `run` was found to leave running, in pid order."""
    try:
        run()
    except proclib.LeftRunning as e:
        return [line.strip().split(" ", 1)[1] for line in str(e).split("\n")[1:]]
    return []


def in_tmux(command, env, folders):
    """Runs `command` in a tmux session; the session's folder goes in `folders`."""
    def run():
        with tmuxlib.Session(command, env=env) as s:
            folders.append(s.dir)
            s.wait_for("ready")
    return run


def behind_xterm(command):
    def run():
        tag = proclib.Tag("xterm")
        with xvfblib.Display(env=tag.env()) as display:
            with xvfblib.Terminal(display, "xterm", command) as t:
                xvfblib.wait_until(lambda: "ready" in t.screen(), 20, "the stand-in")
        tag.check_gone("xterm")
    return run


def main():
    tmuxlib.require_tmux()
    proclib.GRACE = 1.0  # what is left here stays; no need to wait long for it
    problems = []
    work = tempfile.mkdtemp(prefix="kestravo-leftovers-")
    rc = os.path.join(work, "screenrc")
    with open(rc, "w") as f:
        f.write("startup_message off\n")  # screen's default: detach on a hangup
    folders = []
    try:
        cases = [(what, in_tmux([a.format(rc=rc) for a in command], {"SCREENDIR": work}, folders),
                  [c.format(rc=rc) for c in left])
                 for what, command, left in TMUX_CASES]
        cases += [("a stand-in behind xterm that ignores the hangup",
                   behind_xterm(["sh", "-c", "trap '' HUP; echo ready; exec sleep 103"]), ["sleep 103"])]
        for what, run, expected in cases:
            got = left_by(run)
            if sorted(got) != sorted(expected):
                problems.append("%s: left running %r, want %r" % (what, got, expected))
            else:
                print("ok: %s: %s" % (what, "reported" if expected else "nothing left"))
        # A session that reports something left running still removes its files.
        kept = [f for f in folders if os.path.exists(f)]
        if kept:
            problems.append("tmux session folders left behind: %s" % ", ".join(kept))
        else:
            print("ok: every tmux session's folder is gone, reported or not")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return failures.report("leftovers", problems)


if __name__ == "__main__":
    sys.exit(main())
