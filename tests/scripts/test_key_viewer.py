"""The key viewer (kestravo-keys, built beside the program) in tmux: each key
pressed is one line naming the PC key it decodes to, and Ctrl+C twice ends it
with the terminal as it was.

    python3 test_key_viewer.py PATH_TO_BUILT_kestravo
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tmuxlib  # noqa: E402

# tmux key names, and the line each must give.
KEYS = [
    ("Up", "extended 0  72  Up"),
    ("C-Left", "extended 0 115  Ctrl+Left"),
    ("F5", "extended 0  63  F5"),
    ("S-F3", "extended 0  86  Shift+F3"),
    ("M-x", "extended 0  45  Alt+x"),
    ("M-1", "extended 0 120  Alt+1"),
    ("BTab", "extended 0  15  Shift+Tab"),
    ("C-t", "character  20   Ctrl+T"),
    ("q", "character 113   'q'"),
]


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: %s PATH_TO_kestravo" % sys.argv[0])
    viewer = os.path.join(os.path.dirname(os.path.abspath(sys.argv[1])), "kestravo-keys")
    assert os.access(viewer, os.X_OK), "no key viewer at %s (build the kestravo-keys target)" % viewer
    tmuxlib.require_tmux()
    with tmuxlib.Session([viewer], env={"LC_ALL": "C.UTF-8"}) as s:
        s.wait_for("CTRL+C TWICE ENDS")
        for name, line in KEYS:
            s.send_keys(name)
            s.wait_for(line)
        rows = s.screen_text().split("\n")
        shown = [r.rstrip() for r in rows[2:2 + len(KEYS)]]
        assert shown == [line for _, line in KEYS], "\n".join(rows)
        s.send_keys("C-c", "C-c")
        assert s.wait_exit() == 0
        assert s.stty_after() == s.stty_before(), "terminal settings changed"
    print("ok: the key viewer names each key and ends on Ctrl+C twice")


if __name__ == "__main__":
    main()
