"""The end of a script test that gathers its failures: each printed on a line
of its own, then the verdict; the return value is the exit status."""


def report(name, failures):
    for failure in failures:
        print("FAIL:", failure)
    print(f"{name} test:", "failed" if failures else "passed")
    return 1 if failures else 0
