"""The folders' dependencies point one way:

    app -> interactive -> screens -> model,     screens -> console,
    app -> formats -> request -> assess -> plume -> model,
    formats -> screens,   request -> console,   terminal -> console,
    app -> terminal,      api -> formats,       python -> include/kestravo

The laws (model/) include nothing of the project outside model/, the
geometry (plume/) nothing but itself and the laws, and the answer (assess/)
nothing but itself, the geometry and the laws. The public headers
(include/kestravo/) include only each other, so that an installed copy
stands alone; the library's API (api/) implements them over the pure
folders, and the Python module (python/) uses the public headers alone, as
any program outside would. Every project include of
every source file is checked against these rules; a new folder must be given
its rule here.

    python3 test_layers.py [ANY]      (the argument, the program's path, is not used)
"""

import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

# What each folder of the program may include, itself included.
ALLOWED = {
    "console": {"console"},
    "terminal": {"terminal", "console"},
    "model": {"model"},
    "plume": {"plume", "model"},
    "include/kestravo": {"kestravo"},
    "api": {"api", "kestravo", "formats", "request", "assess", "plume", "model"},
    "python": {"kestravo"},
    "screens": {"screens", "model", "console"},
    "interactive": {"interactive", "screens", "model", "console"},
    "assess": {"assess", "plume", "model"},
    "request": {"request", "assess", "plume", "model", "console"},
    "formats": {"formats", "request", "assess", "screens", "plume", "model", "console"},
    "app": {"app", "interactive", "formats", "request", "assess", "screens", "plume", "model", "console",
            "terminal"},
}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def project_includes(path):
    with open(os.path.join(ROOT, path), encoding="utf-8") as f:
        return INCLUDE.findall(f.read())


def violations():
    found = []
    for folder, allowed in ALLOWED.items():
        for name in sorted(os.listdir(os.path.join(ROOT, folder))):
            if not name.endswith((".h", ".cpp", ".h.in")):
                continue
            path = folder + "/" + name
            for included in project_includes(path):
                top = included.split("/", 1)[0]
                if top not in allowed:
                    found.append("%s includes %s: %s/ may include only %s" % (
                        path, included, folder, ", ".join(sorted(allowed))))
    return found


def main():
    for folder in ALLOWED:
        assert os.path.isdir(os.path.join(ROOT, folder)), "no folder %s/" % folder
    bad = violations()
    assert not bad, "dependencies against the layout:\n  " + "\n  ".join(bad)
    print("ok: every include of %s follows its folder's rule" % ", ".join(ALLOWED))


if __name__ == "__main__":
    main()
