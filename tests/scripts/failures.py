"""The end of a script test that gathers its failures: each printed on a line
of its own, then the verdict; the return value is the exit status. And what
a test does when a tool it needs is missing."""

import os

INSTALL_HINT = "scripts/install-deps.sh test installs it; scripts/test.sh --unit runs the tests that need only the build tools"


def unit_run():
    """True in `scripts/test.sh --unit`, which runs the tests that need only
    the build tools: there a case that needs more is left out, with a note.
    In every other run a missing tool is a failure, never a pass."""
    return os.environ.get("KESTRAVO_UNIT_RUN") == "1"


def missing_tool(tool, failures, cases):
    """Records a missing tool for the cases that need it: a note in a unit
    run, a failure otherwise."""
    if unit_run():
        print(f"{tool} not installed: {cases} left out of this unit run")
    else:
        failures.append(f"{tool} not installed, for {cases} ({INSTALL_HINT})")


def report(name, failures):
    for failure in failures:
        print("FAIL:", failure)
    print(f"{name} test:", "failed" if failures else "passed")
    return 1 if failures else 0
