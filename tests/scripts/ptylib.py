"""Helpers for the tests that drive the program on a pseudo-terminal of their
own (pty.fork), reading what it writes."""

import os
import select
import time


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def read_for(fd, seconds, until=None):
    """Bytes from the terminal for that long, or until `until` shows up."""
    data = b""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline and not (until and until in data):
        ready, _, _ = select.select([fd], [], [], max(0.0, deadline - time.monotonic()))
        if not ready:
            continue
        try:
            chunk = os.read(fd, 4096)
        except OSError:
            break
        if not chunk:
            break
        data += chunk
    return data
