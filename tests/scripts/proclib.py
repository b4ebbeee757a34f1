"""Which processes a test left running.

A Tag is an environment variable of its own, named after a test and a
counter (`KESTRAVO_TEST_TAG_<name>`). Put it in the environment of whatever
the test starts: every child, grandchild and daemon forked from them (the
shell a terminal runs, a GNU screen server, services a session bus starts)
inherits it, whatever becomes of its parent. When the test is done,
`check_gone` waits briefly for every tagged process to end, ends the ones
still there and fails with their command lines.

    tag = Tag("xterm")
    subprocess.Popen(argv, env=dict(os.environ, **tag.env()))
    ...
    tag.check_gone("the xterm test")

Tags nest: a process started under two of them carries both.
"""

import itertools
import os
import signal
import time

_counter = itertools.count(1)
# How long processes may take to end after their terminal went.
GRACE = 5.0


class LeftRunning(AssertionError):
    pass


class Tag:
    def __init__(self, name):
        safe = "".join(c if c.isalnum() else "_" for c in name)
        self.variable = "KESTRAVO_TEST_TAG_%s_%d_%d" % (safe, os.getpid(), next(_counter))
        self._entry = (self.variable + "=").encode()

    def env(self):
        return {self.variable: "1"}

    def running(self):
        """[(pid, command line)] of the live processes that carry the tag,
        this one left out. Zombies have ended and are not counted."""
        found = []
        for name in os.listdir("/proc"):
            if not name.isdigit() or int(name) == os.getpid():
                continue
            try:
                with open("/proc/%s/stat" % name, "rb") as f:
                    stat = f.read()
                # The state follows the command name, which is in brackets
                # and may itself hold spaces or brackets.
                if stat[stat.rindex(b")") + 2:][:1] in (b"Z", b"X"):
                    continue
                with open("/proc/%s/environ" % name, "rb") as f:
                    environ = f.read()
                if not any(e.startswith(self._entry) for e in environ.split(b"\0")):
                    continue
                with open("/proc/%s/cmdline" % name, "rb") as f:
                    command = f.read().replace(b"\0", b" ").decode(errors="replace").strip()
            except (OSError, ValueError):
                continue  # ended meanwhile, or not ours to read
            found.append((int(name), command))
        return found

    def wait_gone(self, timeout=None):
        """Waits until no tagged process runs; returns those still running."""
        deadline = time.monotonic() + (GRACE if timeout is None else timeout)
        while True:
            left = self.running()
            if not left or time.monotonic() > deadline:
                return left
            time.sleep(0.02)

    def check_gone(self, what, timeout=None, fail=True):
        """Fails (unless fail is False) when tagged processes outlive the
        test; they are ended either way, so none is left to pile up."""
        left = self.wait_gone(timeout)
        for pid, _ in left:
            try:
                os.kill(pid, signal.SIGKILL)
            except OSError:
                pass
        if left and fail:
            raise LeftRunning("%s left processes running (now killed):\n%s" % (
                what, "\n".join("  %d %s" % (pid, command) for pid, command in left)))
