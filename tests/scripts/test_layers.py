"""The folders' dependencies point one way:

    app -> screens -> model -> console,   terminal -> console,

and the effects laws (model/Effects.*, model/Scenario.h) include nothing of
the project but each other. Every project include of every source file is
checked against these rules; a new folder must be given its rule here.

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
    "model": {"model", "console"},
    "screens": {"screens", "model", "console"},
    "app": {"app", "screens", "model", "console", "terminal"},
}
# The pure effects core: these files, nothing else.
EFFECTS_CORE = {"model/Effects.h", "model/Effects.cpp", "model/Scenario.h"}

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
                if path in EFFECTS_CORE:
                    if included not in EFFECTS_CORE:
                        found.append("%s includes %s: the effects core includes only itself" % (path, included))
                elif top not in allowed:
                    found.append("%s includes %s: %s/ may include only %s" % (
                        path, included, folder, ", ".join(sorted(allowed))))
    return found


def main():
    for folder in ALLOWED:
        assert os.path.isdir(os.path.join(ROOT, folder)), "no folder %s/" % folder
    bad = violations()
    assert not bad, "dependencies against the layout:\n  " + "\n  ".join(bad)
    print("ok: every include follows app -> screens -> model -> console, terminal -> console")


if __name__ == "__main__":
    main()
