"""The README's examples, made again by running the program (scripts/docs.sh).

    python3 scripts/readme_examples.py README_IN README_OUT   (kestravo on the PATH)

A generated part of the README lies between a marker comment and the line
`<!-- docs.sh end -->`; the marker says what goes there:

    <!-- docs.sh example: COMMAND -->   "$ COMMAND" and what it writes (standard
                                         error too), indented as a code block;
                                         several such lines in a row make one
                                         block, the commands run one after the
                                         other in one folder
    <!-- docs.sh output: COMMAND -->    what COMMAND writes, in a fenced block
    <!-- docs.sh block: NAME -->        the text a function of this file makes

Commands run with bash in an empty folder holding the example files below.
Everything outside the generated parts is copied as it is.
"""

import os
import re
import subprocess
import sys
import tempfile

END = "<!-- docs.sh end -->"
MARKER = re.compile(r"<!-- docs\.sh (example|output|block): (.*) -->$")
# The files the examples read, as a user would have them.
EXAMPLE_FILES = {
    "scenarios.csv": "# yield and windspeed\nyield_kt,windspeed_mph\n20,15\n300,30\n",
}


def run(command, cwd):
    done = subprocess.run(["bash", "-o", "pipefail", "-c", "exec 2>&1\n" + command], cwd=cwd,
                          capture_output=True, text=True, timeout=300)
    # A refusal shown on purpose ends with 1 or 2; a command that bash could
    # not run is a broken example.
    if done.returncode > 2:
        sys.exit("readme_examples.py: `%s` ended with status %d: %s" % (command, done.returncode, done.stdout))
    return done.stdout


def geojson_example(cwd):
    """Ground zero and the 1 R/HR contour of the map of doc/plume-20kt.geojson,
    as the program writes them (one feature to a line), the contour's rings
    six positions to a line, to paste into a viewer."""
    lines = run("kestravo -y 20 -f geojson --at 30,-140 --bearing 60 --precision 4", cwd).split("\n")
    kept = [l.rstrip(",") for l in lines
            if '"kind":"ground_zero"' in l or ('"kind":"contour"' in l and '"name":"1 R/HR"' in l)]
    if len(kept) != 2:
        sys.exit("readme_examples.py: the map has no ground zero or no 1 R/HR contour: %r" % kept)
    out = ["```json", lines[0], kept[0] + ","]
    opening, rings = kept[1].split('"coordinates":[', 1)
    rings = rings[:-len("]}}")]
    out.append(opening + '"coordinates":[[')
    pieces = re.findall(r"\[(\[[^][]*\](?:,\[[^][]*\])*)\]", rings)
    for k, ring in enumerate(pieces):
        positions = re.findall(r"\[[^][]*\]", ring)
        rows = [",".join(positions[i:i + 6]) for i in range(0, len(positions), 6)]
        out += [row + "," for row in rows[:-1]] + [rows[-1]]
        if k + 1 < len(pieces):
            out.append("],[")
    out += ["]]}}", "]}", "```"]
    return "\n".join(out)


BLOCKS = {"geojson-example": geojson_example}


def generated(kind, arguments, cwd):
    if kind == "example":
        lines = []
        for command in arguments:
            lines.append("$ " + command)
            output = run(command, cwd).rstrip("\n")
            lines += output.split("\n") if output else []
        return "\n".join(("    " + l).rstrip() for l in lines)
    if kind == "output":
        return "```\n" + "".join(run(command, cwd) for command in arguments).rstrip("\n") + "\n```"
    if len(arguments) != 1 or arguments[0] not in BLOCKS:
        sys.exit("readme_examples.py: no block named %s" % ", ".join(arguments))
    return BLOCKS[arguments[0]](cwd)


def rewrite(lines):
    out = []
    i = 0
    while i < len(lines):
        marker = MARKER.match(lines[i])
        if not marker:
            out.append(lines[i])
            i += 1
            continue
        kind, arguments = marker.group(1), []
        while i < len(lines) and MARKER.match(lines[i]) and MARKER.match(lines[i]).group(1) == kind:
            out.append(lines[i])
            arguments.append(MARKER.match(lines[i]).group(2))
            i += 1
        end = i
        while end < len(lines) and lines[end] != END:
            if MARKER.match(lines[end]):
                sys.exit("readme_examples.py: line %d: a marker before the end of the one above" % (end + 1))
            end += 1
        if end == len(lines):
            sys.exit("readme_examples.py: no %r after line %d" % (END, i))
        with tempfile.TemporaryDirectory(prefix="kestravo-docs-") as cwd:
            for name, text in EXAMPLE_FILES.items():
                with open(os.path.join(cwd, name), "w") as f:
                    f.write(text)
            out += ["", generated(kind, arguments, cwd), "", END]
        i = end + 1
    return out


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: readme_examples.py README_IN README_OUT")
    with open(sys.argv[1], encoding="utf-8") as f:
        lines = f.read().split("\n")
    with open(sys.argv[2], "w", encoding="utf-8") as f:
        f.write("\n".join(rewrite(lines)))


if __name__ == "__main__":
    main()
