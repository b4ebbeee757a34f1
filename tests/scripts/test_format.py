"""Every C++ file of the project is laid out as .clang-format says: the
layout is checked, never argued over.

    python3 test_format.py [ANY]      (the argument, the program's path, is not used)
"""

import os
import shutil
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def main():
    tool = shutil.which("clang-format")
    assert tool, "clang-format is not installed (Debian package clang-format)"
    files = subprocess.run(["git", "-C", ROOT, "ls-files", "*.cpp", "*.h"], stdout=subprocess.PIPE,
                           check=True, text=True).stdout.split()
    assert files, "no C++ files found under %s" % ROOT
    r = subprocess.run([tool, "--dry-run", "-Werror"] + files, cwd=ROOT, stderr=subprocess.PIPE, text=True)
    if r.returncode != 0:
        unformatted = sorted({line.split(":", 1)[0] for line in r.stderr.splitlines() if ": error:" in line})
        sys.exit("not laid out as .clang-format says (run clang-format -i on them):\n  " +
                 "\n  ".join(unformatted or [r.stderr]))
    print("ok: %d C++ files laid out as .clang-format says" % len(files))


if __name__ == "__main__":
    main()
