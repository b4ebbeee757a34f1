"""The shell completions, each driven by its own shell as a user's Tab
would: bash's function called as bash calls it (with and without the
bash-completion helpers), zsh's through zsh's own completion system
(compinit, the completion on fpath, Tab typed into an interactive zsh on a
pseudo-terminal, every match it would offer recorded and nothing printed on
standard error), fish's with `complete -C`. Each completes the options, the
formats, the units, the shelters and file names; the options and shelters
they offer are the program's own (its --help and its refusals).

    python3 test_completion.py PATH_TO_BUILT_kestravo
"""

import os
import pty
import re
import select
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
COMPLETIONS = os.path.join(SOURCE, "completions")
sys.path.insert(0, HERE)
from failures import missing_tool, report  # noqa: E402

FAILURES = []
HELPERS = "/usr/share/bash-completion/bash_completion"
# Options being added to the program, which the completions may offer while
# the program's --help does not list them yet (none now). Nothing else may be
# offered that the program does not take.
PENDING_OPTIONS = set()
FILES = ("scenarios.csv", "scenes.jsonl", "other.txt")
# The values of the unit options.
UNITS = {"--units": {"us", "metric"}, "--dose-unit": {"rad", "gy"}}


def check(condition, message):
    if not condition:
        FAILURES.append(message)


def program_words(binary):
    """The options, formats and shelter names the program itself takes."""
    help_text = subprocess.run([binary, "--help"], capture_output=True, text=True).stdout
    options = set(re.findall(r"(?<![\w-])--[a-z][a-z-]*", help_text))
    refusal = subprocess.run([binary, "-y", "1", "--shelter", "nowhere"], capture_output=True, text=True).stderr
    shelters = set(re.search(r"one of (.*) wanted", refusal).group(1).split(", "))
    refusal = subprocess.run([binary, "-y", "1", "-f", "nowhere"], capture_output=True, text=True).stderr
    formats = set(re.split(r", | or ", re.search(r"unknown format 'nowhere' \((.*)\)", refusal).group(1)))
    return options, formats, shelters


def check_unit_words(binary, options):
    """The units the completions offer are those the program's refusals name."""
    for option, words in UNITS.items():
        if option not in options:
            continue
        refusal = subprocess.run([binary, "-y", "1", option, "nowhere"], capture_output=True, text=True).stderr
        named = re.search(r"'nowhere': (.*)\n", refusal)
        taken = set(re.split(r", | or ", named.group(1))) if named else set()
        check(taken == words, "%s: the program takes %s (%r), the completions offer %s" %
              (option, sorted(taken), refusal.split("\n")[0], sorted(words)))


def cases(options, formats, shelters):
    """Lines typed so far, each with the words Tab must offer, for every shell."""
    return [
        ("kestravo --fo", {"--format"}),
        ("kestravo -f j", {"json", "jsonl"}),
        ("kestravo --format ", formats),
        ("kestravo -y 20 --format=g", {"geojson"}),
        ("kestravo --input-format ", {"csv", "jsonl", "json"}),
        ("kestravo --units ", UNITS["--units"]),
        ("kestravo -y 20 --units=m", {"metric"}),
        ("kestravo --dose-unit ", UNITS["--dose-unit"]),
        ("kestravo --tiles ", {"none"}),
        ("kestravo --shelter ", shelters),
        ("kestravo --shelter b", {s for s in shelters if s.startswith("b")}),
        ("kestravo -y 20 --shelter=frame", {"frame-house"}),
        ("kestravo --input sc", {"scenarios.csv", "scenes.jsonl"}),
        ("kestravo -i o", {"other.txt"}),
        ("kestravo -y ", set()),
        ("kestravo --stay-for ", set()),
    ]


def check_options(shell, offered, options):
    """What a shell offers for `kestravo --`: every option of --help, and
    nothing the program does not take beyond what is pending."""
    missing = options - offered
    check(not missing, "%s: `kestravo --` lacks %s" % (shell, sorted(missing)))
    unknown = offered - options - PENDING_OPTIONS
    check(not unknown, "%s: `kestravo --` offers %s, which --help does not list" % (shell, sorted(unknown)))


def check_cases(shell, complete, options, formats, shelters):
    check_options(shell, complete("kestravo --"), options)
    for line, want in cases(options, formats, shelters):
        got = complete(line)
        check(got == want, "%s: %r offers %s, expected %s" % (shell, line, sorted(got), sorted(want)))


def bash_completer(cwd, helpers):
    def complete(line):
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
        r = subprocess.run(["bash", "--norc", "-c", script, "bash", os.path.join(COMPLETIONS, "kestravo.bash"),
                            line], cwd=cwd, capture_output=True, text=True, timeout=30)
        check(r.returncode == 0 and not r.stderr, "bash completion of %r: status %d, %s" %
              (line, r.returncode, r.stderr))
        return {w for w in r.stdout.split("\n") if w}
    return complete


# An interactive zsh's start-up: the completion system on the completions'
# folder, and Tab bound to a widget that runs zsh's own completion with
# compadd recording each match it adds (after zsh's own matching against
# what was typed), then shows and inserts nothing and empties the line.
ZSHRC = r"""
PS1='%% '
fpath=({completions} $fpath)
autoload -Uz compinit && compinit -u -D
compadd() {{
  # -O, -A and -D ask for matches into an array, not for the list.
  if (( ${{@[(I)-[OAD]*]}} )); then builtin compadd "$@"; return; fi
  local -a __matches
  builtin compadd -A __matches "$@"
  (( $#__matches )) && print -rl -- "${{(@)__matches}}" >> $KESTRAVO_CAPTURE
  builtin compadd "$@"
}}
_capture_show_nothing() {{ compstate[list]=; compstate[insert]= }}
_capture_complete() {{
  : >| $KESTRAVO_CAPTURE
  comppostfuncs=(_capture_show_nothing)
  zle complete-word
  print -r -- '-- done' >> $KESTRAVO_CAPTURE
  zle kill-whole-line
}}
zle -N _capture_complete
bindkey '^I' _capture_complete
"""


class Zsh:
    """An interactive zsh on a pseudo-terminal, its standard error kept."""

    def __init__(self, tmp, cwd):
        self.capture = os.path.join(tmp, "matches")
        with open(os.path.join(tmp, ".zshrc"), "w") as f:
            f.write(ZSHRC.format(completions=COMPLETIONS))
        self.errors = open(os.path.join(tmp, "stderr"), "w+")
        master, slave = pty.openpty()
        env = {k: v for k, v in os.environ.items() if not k.startswith("ZDOTDIR")}
        env.update(ZDOTDIR=tmp, KESTRAVO_CAPTURE=self.capture, TERM="xterm", HOME=tmp)
        self.master = master
        # -d: no global start-up files, only the one above.
        self.process = subprocess.Popen(["zsh", "-d", "-i"], stdin=slave, stdout=slave, stderr=self.errors,
                                        cwd=cwd, env=env, start_new_session=True)
        os.close(slave)

    def drain(self, seconds):
        ready, _, _ = select.select([self.master], [], [], seconds)
        if ready:
            try:
                os.read(self.master, 65536)
            except OSError:
                pass

    def complete(self, line):
        if os.path.exists(self.capture):
            os.unlink(self.capture)
        os.write(self.master, line.encode() + b"\t")
        deadline = time.monotonic() + 30
        text = ""
        while time.monotonic() < deadline:
            self.drain(0.05)
            if os.path.exists(self.capture):
                with open(self.capture) as f:
                    text = f.read()
                if text.endswith("-- done\n"):
                    break
        check(text.endswith("-- done\n"), "zsh: no completion of %r within 30 s" % line)
        return {w for w in text.split("\n") if w and w != "-- done"}

    def close(self):
        os.write(self.master, b"exit\n")
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        os.close(self.master)
        self.errors.seek(0)
        errors = self.errors.read()
        self.errors.close()
        return errors


def fish_completer(cwd):
    def complete(line):
        r = subprocess.run(["fish", "--no-config", "-c", 'source $argv[1]; complete -C $argv[2]',
                            os.path.join(COMPLETIONS, "kestravo.fish"), line],
                           cwd=cwd, capture_output=True, text=True, timeout=30)
        check(r.returncode == 0 and not r.stderr, "fish completion of %r: status %d, %s" %
              (line, r.returncode, r.stderr))
        words = {l.split("\t")[0] for l in r.stdout.split("\n") if l}
        # fish offers the value of --option=VALUE with its option.
        option = re.match(r".* (--[a-z-]+=)\S*$", line)
        return {w[len(option.group(1)):] if option and w.startswith(option.group(1)) else w for w in words}
    return complete


def have(shell):
    if shutil.which(shell):
        return True
    missing_tool(shell, FAILURES, "its completion")
    return False


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: %s PATH_TO_kestravo" % sys.argv[0])
    binary = os.path.abspath(sys.argv[1])
    options, formats, shelters = program_words(binary)
    check_unit_words(binary, options)
    pending = sorted(PENDING_OPTIONS - options)
    if pending:
        print("offered before the program lists them:", " ".join(pending))
    with tempfile.TemporaryDirectory() as tmp:
        cwd = os.path.join(tmp, "work")
        os.mkdir(cwd)
        for name in FILES:
            open(os.path.join(cwd, name), "w").close()

        check_cases("bash", bash_completer(cwd, False), options, formats, shelters)
        if not os.path.exists(HELPERS):
            missing_tool("bash-completion", FAILURES, "bash's completion with its helpers")
        else:
            check_cases("bash with its helpers", bash_completer(cwd, True), options, formats, shelters)
        print("driven: bash")

        if have("zsh"):
            zsh = Zsh(tmp, cwd)
            try:
                check_cases("zsh", zsh.complete, options, formats, shelters)
            finally:
                errors = zsh.close()
            check(errors == "", "zsh wrote on standard error: %s" % errors.strip())
            print("driven: zsh")

        if have("fish"):
            check_cases("fish", fish_completer(cwd), options, formats, shelters)
            print("driven: fish")
    return report("completion", FAILURES)


if __name__ == "__main__":
    sys.exit(main())
