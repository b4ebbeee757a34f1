"""The built program in terminals that are not the plain 80x25 UTF-8 kind:
a window shrunk to 60x20 on a report screen and grown back, and a C locale
on the title screen. Each run ends normally with the terminal given back.

    python3 test_program_terminal.py PATH_TO_BUILT_kestravo
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tmuxlib  # noqa: E402
from tmuxlib import check  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
TIMEOUT = 15.0

# What a terminal without box characters shows in their place.
ASCII_STAND_INS = str.maketrans({
    "─": "-", "│": "|", "═": "=", "║": "|",
    "┌": "+", "┐": "+", "└": "+", "┘": "+", "├": "+", "┤": "+",
    "╔": "+", "╗": "+", "╚": "+", "╝": "+",
})


def fixture_rows(*path):
    with open(os.path.join(HERE, "..", *path), encoding="utf-8") as f:
        rows = [line.rstrip("\n").rstrip() for line in f]
    return rows + [""] * (25 - len(rows))


def quit_from_report_screens(s):
    """From the prompt dose screen of the start-up run to the program's end."""
    for _ in range(3 + 4):  # prompt dose, fallout, other parameters, four discussion pages
        s.send_text("x")
    s.wait_for("WHICH DO YOU SELECT 1-7 OR Q TO EXIT?", TIMEOUT)
    s.send_text("q")
    s.send_keys("Enter")
    status = s.wait_exit(TIMEOUT)
    check(status == 0, "exit status %d" % status, s)
    check(s.stty_after() == s.stty_before(), "terminal settings not given back", s)


def test_resize_on_a_report_screen(binary):
    full = fixture_rows("screens", "fixtures", "promptdose-20kt-15mph.txt")
    with tmuxlib.Session([binary], env={"LC_ALL": "C.UTF-8"}) as s:
        s.wait_for("HIT RETURN TO CONTINUE", TIMEOUT)
        s.send_text("x20")
        s.send_keys("Enter")
        s.wait_for("DEFAULT 15MPH}?", TIMEOUT)
        s.send_keys("Enter")
        s.wait_until(lambda rows: rows == full, TIMEOUT, "the prompt dose screen")
        s.resize(60, 20)
        clipped = [row[:60].rstrip() for row in full[:20]]
        s.wait_until(lambda rows: rows == clipped, TIMEOUT, "the top-left 60x20 of the screen")
        s.resize(80, 25)
        s.wait_until(lambda rows: rows == full, TIMEOUT, "the whole screen back at 80x25")
        quit_from_report_screens(s)
    print("ok: a report screen clipped at 60x20 and whole again at 80x25")


def test_c_locale_title_screen(binary):
    title = fixture_rows("screens", "fixtures", "title-screen.txt")
    expected = [row.translate(ASCII_STAND_INS) for row in title]
    check(all(ord(c) < 128 for row in expected for c in row), "the title has a character with no stand-in")
    with tmuxlib.Session([binary], env={"LANG": "C", "LC_ALL": "C"}) as s:
        s.wait_until(lambda rows: rows == expected, TIMEOUT, "the title screen in ASCII stand-ins")
        s.send_text("x20")
        s.send_keys("Enter")
        s.wait_for("DEFAULT 15MPH}?", TIMEOUT)
        s.send_keys("Enter")
        s.wait_for("PROMPT DOSE IS THAT DOSE", TIMEOUT)
        quit_from_report_screens(s)
    print("ok: the title screen in the C locale, with ASCII stand-ins")


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: %s PATH_TO_kestravo" % sys.argv[0])
    tmuxlib.require_tmux()
    binary = os.path.abspath(sys.argv[1])
    test_resize_on_a_report_screen(binary)
    test_c_locale_title_screen(binary)


if __name__ == "__main__":
    main()
