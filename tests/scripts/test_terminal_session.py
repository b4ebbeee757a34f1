"""The console demo in a real 80x25 terminal (tmux): a prompt, an edited entry,
a key wait, scrolling, the break key, a resized window, the C locale's ASCII
stand-ins, and keyboard input with the output going to a file. Every run must
end with status 0 and leave the terminal settings as they were.

    python3 test_terminal_session.py PATH_TO_BUILT_kestravo

The console demo is built next to kestravo.
"""

import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tmuxlib  # noqa: E402
from tmuxlib import check  # noqa: E402

FRAME_TOP = "╔" + "═" * 78 + "╗"
ROW_25 = "ROW 25 STAYS " + "─" * 67
PROMPT = "TYPE A WORD?"


def flags(s):
    wrap, cursor = tmuxlib.pane_flags(s)
    return {"autowrap": wrap, "cursor": cursor}


def finish_demo(s):
    """From the key wait on: Ctrl+C is an ordinary key there, then a number."""
    s.send_keys("C-c")
    s.wait_for("A NUMBER?")
    s.send_text("42")
    s.send_keys("Enter")
    status = s.wait_exit()
    check(status == 0, "exit status %d" % status, s)
    check(s.stty_after() == s.stty_before(), "terminal settings not restored")


def test_prompt_entry_and_end(demo):
    with tmuxlib.Session([demo]) as s:
        rows = s.wait_for(PROMPT)
        check(rows[0] == FRAME_TOP and rows[24] == ROW_25, "frame and row 25 drawn in full", s)
        check(rows[19] == PROMPT, "the prompt on row 20", s)
        check(s.cursor() == (20, 14, True), "cursor visible after the prompt: %r" % (s.cursor(),), s)
        check(s.stty_now() != s.stty_before(), "raw mode while running")
        check(not flags(s)["autowrap"], "autowrap off while running")

        # A lone Esc is decided by its timeout, with no further key: it erases the entry.
        s.send_text("junk")
        s.wait_for(PROMPT + " junk")
        s.send_keys("Escape")
        s.wait_until(lambda rows: rows[19] == PROMPT, what="the entry erased by Esc")

        s.send_text("hello")
        s.send_keys("Left", "Left", "Insert")
        s.send_text("X")
        s.wait_for(PROMPT + " helXlo")
        s.send_keys("Enter")
        rows = s.wait_for("HIT ANY KEY TO CONTINUE")
        check(rows[20] == "ENTRY: [helXlo]", "the entry as edited", s)
        check(rows[23] == " " * 23 + "HIT ANY KEY TO CONTINUE", "the key prompt at row 24, column 24", s)
        check(not s.cursor()[2], "cursor hidden at a key wait", s)

        s.send_keys("C-c")
        rows = s.wait_for("A NUMBER?")
        # Five lines printed from row 24 scroll the window five rows; row 25 stays.
        check(rows[0].startswith("║ ROW 6 "), "window scrolled by five rows", s)
        # The first line overwrote the start of the key prompt's row, which then scrolled up.
        check(rows[18] == "SCROLLED LINE 1        HIT ANY KEY TO CONTINUE", "first scrolled line", s)
        check(rows[19:24] == ["SCROLLED LINE %d" % n for n in range(2, 6)] + ["A NUMBER?"],
              "scrolled lines in place", s)
        check(rows[24] == ROW_25, "row 25 does not scroll", s)
        s.send_text("42")
        s.send_keys("Enter")
        status = s.wait_exit()
        check(status == 0, "exit status %d" % status, s)
        check(s.stty_after() == s.stty_before(), "terminal settings not restored")
        rows = s.capture()
        check(rows[22] == "NUMBER: 42" and rows[24] == ROW_25, "the last screen stays after the end", s)
        f = flags(s)
        check(f["autowrap"] and f["cursor"], "autowrap and cursor back at exit: %r" % f, s)
    print("ok: prompt, edited entry, key wait, scrolling, exit status 0, settings restored")


def test_break(demo):
    with tmuxlib.Session([demo]) as s:
        s.wait_for(PROMPT)
        s.send_text("abc")
        s.send_keys("Left", "Left", "C-c")
        rows = s.wait_for("Hit any key to return to system")
        check(rows[19] == PROMPT + " abc*Break*", "*Break* after the whole entry", s)
        check(rows[20] == "Hit any key to return to system", "the closing line below", s)
        # Keys typed during the short pause before the final wait are dropped:
        # keep pressing one until the program takes it.
        for _ in range(30):
            s.send_keys("x")
            if s.exited():
                break
            time.sleep(0.3)
        status = s.wait_exit()
        check(status == 0, "exit status %d after the break" % status, s)
        check(s.stty_after() == s.stty_before(), "terminal settings not restored after the break")
    print("ok: Ctrl+C during an entry breaks, status 0, settings restored")


def test_resize(demo):
    with tmuxlib.Session([demo]) as s:
        full = s.wait_for(PROMPT)
        s.resize(60, 20)
        expected_small = [row[:60].rstrip() for row in full[:20]]
        s.wait_until(lambda rows: rows[:20] == expected_small, what="the clipped 60x20 screen")
        # Typed while small: the entry runs past column 60, out of sight.
        entry = "0123456789" * 5
        s.send_text(entry)
        s.wait_for(PROMPT + " " + entry[:46])
        rows = s.capture()
        check(rows[:19] == expected_small[:19], "nothing but the entry changed while small", s)
        check(rows[19] == (PROMPT + " " + entry)[:60], "the entry cut at the window's edge", s)
        s.resize(80, 25)
        expected = list(full)
        expected[19] = PROMPT + " " + entry
        s.wait_until(lambda rows: rows == expected, what="the full 80x25 screen again")
        s.send_keys("Enter")
        s.wait_for("HIT ANY KEY")
        finish_demo(s)
    print("ok: 60x20 shows the clipped screen, 80x25 the whole screen again")


def test_c_locale(demo):
    env = {"LANG": "C", "LC_ALL": "C"}
    with tmuxlib.Session([demo], env=env) as s:
        rows = s.wait_for("TYPE A WORD?")
        check(rows[0] == "+" + "=" * 78 + "+", "double lines as '=', corners as '+'", s)
        check(rows[2] == "+" + "-" * 78 + "+", "single lines as '-', junctions as '+'", s)
        check(rows[3].startswith("| #### +++++++++ | +++++++++ | eau"), "blocks, boxes, letters", s)
        check(rows[4].startswith("| ROW 5 ") and rows[4].endswith("|"), "vertical lines as '|'", s)
        check(rows[24] == "ROW 25 STAYS " + "-" * 67, "row 25 in stand-ins", s)
        # A character beyond ASCII typed in the C locale is no key of it.
        s.send_text("a")
        s.send_text("é")
        s.send_text("b")
        s.wait_for(PROMPT + " ab")
        s.send_keys("Enter")
        rows = s.wait_for("HIT ANY KEY")
        check(rows[20] == "ENTRY: [ab]", "the entry without the foreign character", s)
        finish_demo(s)
    print("ok: the C locale shows ASCII stand-ins")


def test_keyboard_with_output_to_a_file(demo):
    out = tempfile.NamedTemporaryFile(prefix="kestravo-out-", delete=False)
    out.close()
    try:
        command = ["sh", "-c", 'exec "$0" > "$1"', demo, out.name]
        with tmuxlib.Session(command) as s:
            s.wait_until(lambda rows: os.path.getsize(out.name) > 0, what="the first snapshot")
            check(s.stty_now() != s.stty_before(), "keys still read raw")
            s.send_text("hi")
            s.send_keys("Enter")
            s.send_keys("x")
            s.send_text("7")
            s.send_keys("Enter")
            status = s.wait_exit()
            check(status == 0, "exit status %d" % status, s)
            check(s.stty_after() == s.stty_before(), "terminal settings not restored")
            check(all(row == "" for row in s.capture()), "nothing drawn on the terminal", s)
        with open(out.name, "rb") as f:
            data = f.read()
        check(b"\x1b" not in data, "no escape sequences in the file")
        text = data.decode("utf-8")
        check("ENTRY: [hi]" in text and "NUMBER: 7" in text, "the snapshots hold the run:\n" + text)
    finally:
        os.unlink(out.name)
    print("ok: keyboard input with the output to a file: plain snapshots")


def test_closed_input_on_a_terminal(demo):
    # Keys cannot come from a closed standard input even with the window a
    # terminal: the entry's first read fails, which is said below the screen
    # once the terminal is given back.
    with tmuxlib.Session(["sh", "-c", 'exec "$0" <&-', demo]) as s:
        status = s.wait_exit()
        check(status == 1, "exit status %d, not a failure's 1" % status, s)
        check("kestravo: read failed: Bad file descriptor" in s.screen_text(), "the failed read said", s)
        check(s.stty_after() == s.stty_before(), "terminal settings not restored")
    print("ok: a closed standard input on a terminal ends at once")


def main():
    demo = tmuxlib.console_demo_path(sys.argv)
    tmuxlib.require_tmux()
    test_prompt_entry_and_end(demo)
    test_break(demo)
    test_resize(demo)
    test_c_locale(demo)
    test_keyboard_with_output_to_a_file(demo)
    test_closed_input_on_a_terminal(demo)


if __name__ == "__main__":
    main()
