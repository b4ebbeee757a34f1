"""The text of an application's terminal, read over the accessibility bus.

    /usr/bin/python3 atspi_text.py APPLICATION

For every line read from standard input, one line on standard output: the
whole text of the first object with the terminal role in the application
named APPLICATION (as the bus names it: xfce4-terminal,
gnome-terminal-server ...), as a JSON string, or null while there is no such
application or terminal yet. Runs under the system's Python, where
python3-pyatspi installs.
"""

import json
import sys

import pyatspi


def terminal_of(accessible):
    if accessible is None:
        return None
    if accessible.getRole() == pyatspi.ROLE_TERMINAL:
        return accessible
    for i in range(accessible.childCount):
        found = terminal_of(accessible.getChildAtIndex(i))
        if found is not None:
            return found
    return None


def find(application):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == application:
            found = terminal_of(app)
            if found is not None:
                return found
    return None


def main():
    application = sys.argv[1]
    terminal = None
    for _ in sys.stdin:
        text = None
        try:
            terminal = terminal or find(application)
            if terminal is not None:
                text = terminal.queryText().getText(0, -1)
        except Exception:  # noqa: BLE001 - a stale or half-made object: look it up again
            terminal = None
        print(json.dumps(text), flush=True)


if __name__ == "__main__":
    main()
