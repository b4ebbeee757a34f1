"""The built program in a real 80x25 terminal, driven as a new user would:
the typical run from the title screen through every result screen, the menu
and back to the fallout screen, then Q to the closing screen. Each screen is
read as it stands once drawn and compared with its expected rows; the program
must end with status 0 and give the terminal back as it found it.

    python3 test_program_tmux.py PATH_TO_BUILT_kestravo
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tmuxlib  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, "..", "screens", "fixtures")
TIMEOUT = 15.0
UTF8 = {"LC_ALL": "C.UTF-8"}  # the box characters need a UTF-8 terminal


def fixture_rows(name):
    with open(os.path.join(FIXTURES, name), encoding="utf-8") as f:
        return [line.rstrip("\n").rstrip() for line in f]


def at(col, text):
    """Text that starts in the given column (counted from 1)."""
    return " " * (col - 1) + text


ANY_KEY = at(24, "HIT ANY KEY TO CONTINUE")
PAGE_KEY = "          HIT ANY KEY TO  CONTINUE"

TITLE = {row: text for row, text in enumerate(fixture_rows("title-screen.txt"), start=1)}

YIELD_QUESTION = {10: "      WHAT IS THE YIELD IN KILOTONS TO BE CALCULATED FOR ?"}
WIND_QUESTION = {
    10: "      WHAT IS THE YIELD IN KILOTONS TO BE CALCULATED FOR ? 20",
    11: "       EFFECTIVE WINDSPEED [8 TO 45 MPH] {DEFAULT 15MPH}?",
}
PROMPT_DOSE = {
    1: "",
    3: " ║                      COMBINED GAMMA AND NEUTRON IN RADS                    ║",
    4: " ║───────────┬──────────────────────PROMPT DOSE──────────────────────┬────────║",
    5: " ║   DOSE    │              EFFECT ON HEALTHY ADULTS                 │ MILES  ║",
    11: " ║───────────┤│DEATH IS INEVITABLE OUTCOME AT DOSES ABOVE THIS POINT│├────────╢",
    22: " ╚═══════════╧═══════════════════════════════════════════════════════╧════════╝",
    23: "    PROMPT DOSE IS THAT DOSE RECIEVED IN THE FIRST MINUTE AFTER DETONATION",
    24: ANY_KEY,
    25: "",
}
FALLOUT = {
    1: "          ╔════════════════════════════════════════════════════╗",
    2: "╔═════════╣EARLY FALLOUT FROM 20  KILOTONS WITH WS OF  15   MPH╠══════════════╗",
    5: "║  NORMALIZED TO H+1 HOUR   │  DOWNWIND   ╚══════════╝  UPWIND                ║",
    16: "╚═══════════════════════════╧═════════════════════════════════════════════════╝",
    23: "╚═════════════════════════════════════════════════════════════════════════════╝",
    24: ANY_KEY,
    25: "",
}
OTHER_PARAMETERS = {
    1: "",
    2: "",
    3: "╔═════════════════════════════════════════════════════════════════════════════╗",
    4: "╠═════════════════════════════OTHER PARAMETERS════════════════════════════════╣",
    18: "║ ASSUMING THAT IT WAS ON SOLID GRANITE. TWICE THAT IF WET SOIL OR ROCK       ║",
    21: "╚═════════════════════════════════════════════════════════════════════════════╝",
    24: ANY_KEY,
    25: "",
}
DISCUSSION = [
    {2: "", 4: "║It is unlikely that a normalized H+1 doserate of greater than 5000 R/HR,     ║",
     8: "║Early fall out will normally consist of elements with high condensation      ║",
     24: PAGE_KEY},
    {11: "THE FOLLOWING IS ESTIMATES OF THE JAPAN WW2 CASUALTY EFFECTS (ABOUT 20KT):",
     13: " ZONE          │ POPULATION   KILLED   INJURED   │ POPULATION   KILLED   INJURED",
     19: "TOTAL          │     256,300   68,000    76,000  │   173,000    38,000    21,000",
     24: ANY_KEY},
    {3: "║   A a weapon is detonated by bringing a mass of fissionable material into   ║",
     11: "║ available as heat. The entire detonation sequence lasts about 0.000007 sec! ║",
     24: PAGE_KEY},
    {3: "║   The activation product gammas from a nuclear detonation are the primary   ║",
     15: "║ front of it called a blast wave. If the detonation was at more than a few   ║",
     24: PAGE_KEY},
]
MENU = {row: text for row, text in enumerate(fixture_rows("menu.txt"), start=1)}
CLOSING = {row: text for row, text in enumerate(fixture_rows("closing-screen.txt")[:13], start=1)}


def final_rows(session):
    """The screen as the program left it. Once the program has ended, tmux
    writes its "Pane is dead" note on a new bottom row, which scrolls the
    pane up by one row; the row pushed off is read back from the history."""
    rows = session.capture()
    if not rows[-1].startswith("Pane is dead"):
        return rows
    text = session.tmux("capture-pane", "-p", "-t", "main", "-S", "-1", "-E", str(len(rows) - 2))
    return [r.rstrip() for r in text.split("\n")[:len(rows)]]


def mismatches(rows, expected):
    return [(row, rows[row - 1], text) for row, text in sorted(expected.items())
            if rows[row - 1] != text]


def expect_screen(session, name, expected, cursor=None):
    """Waits until the screen shows every expected row, then checks the cursor."""
    try:
        session.wait_until(lambda rows: not mismatches(rows, expected), TIMEOUT, name)
    except tmuxlib.TmuxError:
        rows = session.capture()
        lines = ["%s: rows differ" % name]
        for row, got, want in mismatches(rows, expected):
            lines.append("  row %d\n    got  %r\n    want %r" % (row, got, want))
        raise AssertionError("\n".join(lines))
    if cursor is not None:
        row, col, _visible = session.cursor()
        assert (row, col) == cursor, "%s: cursor at %s, expected %s" % (name, (row, col), cursor)
    print("ok: %s" % name)


def typical_run(binary):
    with tmuxlib.Session([binary], width=80, height=25, env=UTF8) as s:
        expect_screen(s, "title screen", TITLE)
        s.send_text("x")
        expect_screen(s, "yield question", YIELD_QUESTION, cursor=(10, 60))
        s.send_text("20")
        s.send_keys("Enter")
        expect_screen(s, "windspeed question", WIND_QUESTION, cursor=(11, 59))
        s.send_keys("Enter")
        for name, screen in [("prompt dose screen", PROMPT_DOSE), ("fallout screen", FALLOUT),
                             ("other parameters screen", OTHER_PARAMETERS)]:
            expect_screen(s, name, screen)
            s.send_text("x")
        for page, screen in enumerate(DISCUSSION, start=1):
            expect_screen(s, "discussion page %d" % page, screen)
            s.send_keys("Space")
        expect_screen(s, "menu", MENU, cursor=(24, 66))
        s.send_text("2")
        s.send_keys("Enter")
        expect_screen(s, "fallout screen from the menu", FALLOUT)
        s.send_keys("Enter")
        expect_screen(s, "menu again", MENU, cursor=(24, 66))
        s.send_text("Q")
        s.send_keys("Enter")
        status = s.wait_exit(TIMEOUT)
        assert status == 0, "exit status %d" % status
        # The closing text stays on the screen after the program has ended.
        wrong = mismatches(final_rows(s), CLOSING)
        assert not wrong, "closing screen: rows differ: %r" % wrong
        print("ok: closing screen")
        assert s.stty_after() == s.stty_before(), \
            "terminal settings changed:\n  before %s\n  after  %s" % (s.stty_before(), s.stty_after())
        print("ok: exit status 0, terminal settings restored")


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: %s PATH_TO_kestravo" % sys.argv[0])
    tmuxlib.require_tmux()
    typical_run(os.path.abspath(sys.argv[1]))


if __name__ == "__main__":
    main()
