"""The C++ example of doc/library.md, as the install and package tests build
it outside the source tree: its source, the pkg-config command line and the
CMakeLists.txt, each the doc's own block; and its output checked against the
program's JSON for the same scenario, figure by figure."""
import json
import os
import re
import struct

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
LINE = re.compile(r"(\S+) R/HR: (\S+) miles downwind, (\S+) wide")


def blocks():
    """The doc's fenced blocks by language: {"cpp": ..., "sh": ..., "cmake": ...}."""
    with open(os.path.join(SOURCE, "doc", "library.md"), encoding="utf-8") as f:
        found = re.findall(r"^```(\w+)\n(.*?)^```$", f.read(), re.M | re.S)
    return {language: text for language, text in found}


def write_project(folder):
    """The example's source and CMakeLists.txt in folder; the pkg-config command."""
    doc = blocks()
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "example.cpp"), "w") as f:
        f.write(doc["cpp"])
    with open(os.path.join(folder, "CMakeLists.txt"), "w") as f:
        f.write(doc["cmake"])
    return doc["sh"].strip()


def single(value):
    return struct.unpack("f", struct.pack("f", value))[0]


def check_output(output, program_json, where, failures):
    """The example's lines against the program's figures for 20 kt at 15 mph."""
    contours = json.loads(program_json)["fallout_contours"]
    lines = [LINE.fullmatch(l) for l in output.splitlines()[1:]]
    if len(lines) != len(contours) or not all(lines):
        failures.append(f"{where}: the example printed {output!r}")
        return
    for line, contour in zip(lines, contours):
        rate, down, wide = (float(x) for x in line.groups())
        want = (contour["dose_rate_r_per_hr"], contour["downwind_miles"], contour["width_miles"])
        if (rate, single(down), single(wide)) != tuple(single(x) for x in want):
            failures.append(f"{where}: the example's {line.group(0)!r}, the program's {want}")
