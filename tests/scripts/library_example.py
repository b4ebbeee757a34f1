"""The C++ examples of doc/library.md, as the install and package tests build
them outside the source tree: their sources, the pkg-config command lines and
the CMakeLists.txt, each the doc's own block; and their output checked
against the program's JSON for the same scenario, figure by figure."""
import json
import os
import re
import struct

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
LINE = re.compile(r"(\S+) R/HR: (\S+) miles downwind, (\S+) wide")


def all_blocks():
    """The doc's fenced blocks by language, each a list in the doc's order:
    {"cpp": [...], "sh": [...], "cmake": [...], "text": [...]}."""
    with open(os.path.join(SOURCE, "doc", "library.md"), encoding="utf-8") as f:
        found = re.findall(r"^```(\w+)\n(.*?)^```$", f.read(), re.M | re.S)
    out = {}
    for language, text in found:
        out.setdefault(language, []).append(text)
    return out


def blocks():
    """The first example's blocks: {"cpp": ..., "sh": ..., "cmake": ...}."""
    return {language: texts[0] for language, texts in all_blocks().items()}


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


# The second example, "The fallout at a place": the program's options for
# its two places, and where each figure it prints lies in the JSON's point:
# a figure's bound is its kind's (the estimate's for the sheltered ones and
# the decay table), the band's low end is exact.
PLACES = {
    "town": ["-y", "1000", "--at", "40,-76", "--point-at", "40.1,-75", "--stay", "1,inf", "--dose-limit", "25",
             "--stay-for", "8", "--rate-below", "1", "--shelter", "basement", "-f", "json"],
    "near": ["-y", "1000", "--point", "1", "--stay", "0,inf", "--dose-limit", "25", "--stay-for", "8",
             "--rate-below", "1", "--shelter", "basement", "-f", "json"],
}
BOUNDS = {"estimate_r_per_hr": "estimate_bound", "band_high_r_per_hr": "band_high_bound",
          "rate_at_168h_r_per_hr": "estimate_bound", "stay_dose_rad": "stay_dose_bound",
          "stay_dose_sheltered_best_rad": "stay_dose_bound", "stay_dose_sheltered_worst_rad": "stay_dose_bound",
          "stay_limit_h": "stay_limit_bound", "stay_limit_sheltered_worst_h": "stay_limit_bound",
          "entry_h": "entry_bound", "rate_below_h": "rate_below_bound"}


def write_place(folder):
    """The second example's source in folder; its pkg-config command."""
    doc = all_blocks()
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "place.cpp"), "w") as f:
        f.write(doc["cpp"][1])
    return doc["sh"][1].strip()


def check_place_output(output, program_json, where, failures):
    """The second example's lines against the program's JSON for each place
    (program_json(options) gives it), and against the output the doc shows."""
    shown = all_blocks()["text"][0]
    if output != shown:
        failures.append(f"{where}: the place example printed {output!r}, the doc shows {shown!r}")
    points = {name: json.loads(program_json(options))["point"] for name, options in PLACES.items()}
    for line in output.splitlines():
        place, key, value, *bound = line.split()
        point = points[place]
        if key not in point:
            failures.append(f"{where}: {line!r}: no {key} in the JSON")
            continue
        want = point[key]
        if value in ("none", "never"):
            agrees = want is None
        elif isinstance(want, bool):
            agrees = want == bool(int(value))
        else:
            agrees = want is not None and abs(float(value) - want) <= 1e-8 * abs(want)
        # A time with no bound at all is "none"; the JSON's marker says unbounded.
        want_bound = point.get(BOUNDS.get(key), "exact")
        if bound and bound[0] != want_bound and not (value == "none" and want_bound == "unbounded"):
            agrees = False
        if not agrees:
            failures.append(f"{where}: {line!r}, the program's {key} {want!r} {want_bound}")
