"""The shell completions: bash's driven in a bash (with and without the
bash-completion helpers) for options, format names, shelter names and file
names; the options and shelters they offer are the program's own (its
--help and its refusal of an unknown shelter); zsh and fish read theirs.

    python3 test_completion.py PATH_TO_BUILT_kestravo
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
COMPLETIONS = os.path.join(SOURCE, "completions")
sys.path.insert(0, HERE)
from failures import report  # noqa: E402

FAILURES = []
HELPERS = "/usr/share/bash-completion/bash_completion"


def check(condition, message):
    if not condition:
        FAILURES.append(message)


def complete(line, cwd, helpers):
    """What bash's completion offers for the command line typed so far."""
    script = ""
    if helpers:
        script += "source %s\n" % HELPERS
    script += 'source "$1"\n'
    script += 'COMP_LINE="$2"; COMP_POINT=${#COMP_LINE}\n'
    script += 'read -ra COMP_WORDS <<< "$COMP_LINE"\n'
    script += '[[ "$COMP_LINE" == *" " ]] && COMP_WORDS+=("")\n'
    script += "COMP_CWORD=$((${#COMP_WORDS[@]} - 1))\n"
    script += "_kestravo kestravo \"${COMP_WORDS[COMP_CWORD]}\" \"${COMP_WORDS[COMP_CWORD-1]}\"\n"
    script += 'printf "%s\\n" "${COMPREPLY[@]}"\n'
    r = subprocess.run(["bash", "--norc", "-c", script, "bash", os.path.join(COMPLETIONS, "kestravo.bash"), line],
                       cwd=cwd, capture_output=True, text=True, timeout=30)
    check(r.returncode == 0, "bash completion of %r: status %d, %s" % (line, r.returncode, r.stderr))
    return sorted(w for w in r.stdout.split("\n") if w)


def program_words(binary):
    help_text = subprocess.run([binary, "--help"], capture_output=True, text=True).stdout
    options = sorted(set(re.findall(r"(?<![\w-])--[a-z][a-z-]*", help_text)))
    refusal = subprocess.run([binary, "-y", "1", "--shelter", "nowhere"], capture_output=True, text=True).stderr
    shelters = sorted(re.search(r"one of (.*) wanted", refusal).group(1).split(", "))
    return options, shelters


def test_bash(binary):
    options, shelters = program_words(binary)
    with tempfile.TemporaryDirectory() as tmp:
        for name in ("scenarios.csv", "scenes.jsonl", "other.txt"):
            open(os.path.join(tmp, name), "w").close()
        modes = [False] + ([True] if os.path.exists(HELPERS) else [])
        if len(modes) == 1:
            print("bash-completion not installed: its helpers' case skipped")
        for helpers in modes:
            cases = [
                ("kestravo --", options),
                ("kestravo --fo", ["--format"]),
                ("kestravo -f j", ["json", "jsonl"]),
                ("kestravo --format ", ["csv", "geojson", "html", "json", "jsonl", "kml", "svg", "text"]),
                ("kestravo -y 20 --format=g", ["geojson"]),
                ("kestravo --tiles ", ["none"]),
                ("kestravo --input-format ", ["csv", "jsonl"]),
                ("kestravo --shelter ", shelters),
                ("kestravo --shelter b", [s for s in shelters if s.startswith("b")]),
                ("kestravo --input sc", ["scenarios.csv", "scenes.jsonl"]),
                ("kestravo -i o", ["other.txt"]),
                ("kestravo -y ", []),
            ]
            for line, want in cases:
                got = complete(line, tmp, helpers)
                check(got == sorted(want), "%s%r: %r, expected %r" % ("helpers: " if helpers else "", line, got, want))
    print("ok: bash completes the program's options, formats, shelters and file names")


def test_zsh_and_fish(binary):
    options, shelters = program_words(binary)
    for shell, name, args in [("zsh", "_kestravo", ["-n"]), ("fish", "kestravo.fish", ["--no-execute"])]:
        path = os.path.join(COMPLETIONS, name)
        with open(path) as f:
            text = f.read()
        for word in [o[2:] for o in options] + shelters:
            check(word in text, "%s completion lacks %s" % (shell, word))
        if not shutil.which(shell):
            print("%s not installed: its syntax check skipped" % shell)
            continue
        r = subprocess.run([shell] + args + [path], capture_output=True, text=True, timeout=30)
        check(r.returncode == 0 and r.stderr == "", "%s reads %s: %s" % (shell, name, r.stderr))
    if shutil.which("fish"):
        # fish itself: the options of kestravo as its completion offers them.
        r = subprocess.run(["fish", "--no-config", "-c", "source %s; complete -C 'kestravo --sh'" %
                            os.path.join(COMPLETIONS, "kestravo.fish")], capture_output=True, text=True, timeout=30)
        check(r.stdout.split("\t")[0] == "--shelter", "fish completes --sh as %r" % r.stdout)
        r = subprocess.run(["fish", "--no-config", "-c", "source %s; complete -C 'kestravo --format j'" %
                            os.path.join(COMPLETIONS, "kestravo.fish")], capture_output=True, text=True, timeout=30)
        check(sorted(l.split("\t")[0] for l in r.stdout.split("\n") if l) == ["json", "jsonl"],
              "fish completes --format j as %r" % r.stdout)
    print("ok: zsh and fish read their completions, which name every option and shelter")


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: %s PATH_TO_kestravo" % sys.argv[0])
    binary = os.path.abspath(sys.argv[1])
    test_bash(binary)
    test_zsh_and_fish(binary)
    return report("completion", FAILURES)


if __name__ == "__main__":
    sys.exit(main())
