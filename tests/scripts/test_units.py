"""--units metric and --dose-unit gy: every figure of json, jsonl and csv is
the US figure times the exact factor (1 mi = 1.609344 km, 1 ft = 0.3048 m,
1 R = 1 rad = 0.01 Gy), under the key that says the metric unit; single
figures stay the single nearest to that product, doubles agree to their
last digits. The formats not converted yet and the inputs in US units are
refused on one line with status 2.

    python3 test_units.py PATH_TO_BUILT_kestravo
"""

import csv
import io
import json
import math
import re
import struct
import subprocess
import sys

MILE = 1.609344
FACTORS = {"miles": ("km", MILE), "ft": ("m", 0.3048), "mph": ("kmh", MILE), "mi2": ("km2", MILE * MILE),
           "r_per_hr": ("gy_per_h", 0.01), "rad": ("gy", 0.01)}
UNIT = re.compile(r"_(miles|ft|mph|mi2|r_per_hr|rad)(?=_|$)")

# (the US arguments, the same scenario in metric units and grays)
CASES = [
    (["-y", "20"], ["-y", "20"]),
    (["-y", "1000", "--time", "1"], ["-y", "1000", "--time", "1"]),
    (["-y", "20", "--time", "3", "--stay", "1,48", "--dose-limit", "20", "--shelter", "basement",
      "--point", "10,1"],
     ["-y", "20", "--time", "3", "--stay", "1,48", "--dose-limit", "0.2", "--shelter", "basement",
      "--point", "%r,%r" % (10 * MILE, 1 * MILE)]),
    (["-y", "300", "--stay", "0,inf", "--dose-limit", "8", "--point", "40"],
     ["-y", "300", "--stay", "0,inf", "--dose-limit", "0.08", "--point", "%r" % (40 * MILE)]),
]

failures = []


def check(ok, message):
    if not ok:
        failures.append(message)
        print("FAIL: " + message)


def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def run(binary, args):
    r = subprocess.run([binary, "-q"] + args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
    return r


def metric_key(key):
    """The metric key of a US key, and the factor of its figure."""
    found = UNIT.search(key)
    if not found:
        return key, 1.0
    unit, factor = FACTORS[found.group(1)]
    return key[:found.start()] + "_" + unit + key[found.end():], factor


def same(us, metric, factor, where):
    if not all(isinstance(x, float) for x in (us, metric)):
        # a word, a mark, or a null: the same in both
        check(us == metric, "%s: %r against %r" % (where, us, metric))
        return
    want = us * factor
    # A single is the single nearest the product; a double the product to
    # its last digits (a point given in km comes back through miles).
    single = f32(f32(us) * factor) == f32(metric)
    check(metric == want or single or math.isclose(metric, want, rel_tol=1e-12),
          "%s: %r is not %r x %r = %r" % (where, metric, us, factor, want))


def compare_json(us, metric, where):
    if isinstance(us, dict):
        keys = [metric_key(k) for k in us]
        check([k for k, _ in keys] == list(metric),
              "%s: keys %s against %s" % (where, [k for k, _ in keys], list(metric)))
        for k, (mk, factor) in zip(us, keys):
            if k == "kestravo" or mk not in metric:
                continue
            value = us[k]
            if isinstance(value, (dict, list)) and not (isinstance(value, list) and len(value) == 2
                                                        and not isinstance(value[0], dict)):
                compare_json(value, metric[mk], where + "." + mk)
            elif isinstance(value, list):
                for i in range(2):
                    same(value[i], metric[mk][i], factor, "%s.%s[%d]" % (where, mk, i))
            else:
                same(value, metric[mk], factor, where + "." + mk)
    elif isinstance(us, list):
        check(len(us) == len(metric), "%s: %d items against %d" % (where, len(us), len(metric)))
        for i, (a, b) in enumerate(zip(us, metric)):
            compare_json(a, b, "%s[%d]" % (where, i))


def number(text):
    try:
        return float(text)
    except ValueError:
        return {"true": True, "false": False, "": None}.get(text, text)


def main():
    binary = sys.argv[1]
    for us_args, metric_args in CASES:
        metric_args = metric_args + ["--units", "metric", "--dose-unit", "gy"]
        for fmt in ("json", "jsonl"):
            a, b = run(binary, us_args + ["-f", fmt]), run(binary, metric_args + ["-f", fmt])
            check(a.returncode == 0 and b.returncode == 0, "%s %s: status %d, %d %r" % (
                fmt, us_args, a.returncode, b.returncode, b.stderr))
            if a.returncode or b.returncode:
                continue
            us, metric = (json.loads(r.stdout if fmt == "json" else r.stdout.splitlines()[0]) for r in (a, b))
            compare_json(us, metric, "%s %s" % (fmt, " ".join(us_args)))
            sources = metric["kestravo"]["sources"]
            check(any("1 R is taken as 1 rad = 0.01 Gy" in s for s in sources),
                  "%s: the grays' approximation is not said: %s" % (fmt, sources))
        a, b = run(binary, us_args + ["-f", "csv"]), run(binary, metric_args + ["-f", "csv"])
        rows_us = list(csv.reader(io.StringIO(a.stdout.decode())))
        rows_metric = list(csv.reader(io.StringIO(b.stdout.decode())))
        names = [metric_key(k) for k in rows_us[0]]
        check([k for k, _ in names] == rows_metric[0], "csv %s: header %s" % (us_args, rows_metric[0]))
        for (name, factor), u, m in zip(names, rows_us[1], rows_metric[1]):
            same(number(u), number(m), factor, "csv %s %s" % (" ".join(us_args), name))
    # What is not converted yet is refused, on one line, with status 2.
    for args in (["-y", "20", "--units", "metric"], ["-y", "20", "--dose-unit", "gy", "-f", "svg"],
                 ["-y", "20", "--units", "metric", "-f", "geojson", "--at", "1,2"],
                 ["-y", "20", "-w", "20", "--units", "metric", "-f", "json"],
                 ["-i", "-", "--units", "metric", "-f", "csv"],
                 ["-y", "20", "--units", "si", "-f", "json"], ["-y", "20", "--dose-unit", "sv", "-f", "json"]):
        r = run(binary, args)
        lines = r.stderr.decode().splitlines()
        check(r.returncode == 2 and r.stdout == b"" and len(lines) == 2 and lines[0].startswith("kestravo: "),
              "%s: status %d, %r" % (args, r.returncode, r.stderr))
    # us and rad are today's reports, byte for byte.
    for fmt in ("json", "csv"):
        plain = run(binary, ["-y", "20", "--stay", "1,2", "-f", fmt]).stdout
        check(run(binary, ["-y", "20", "--stay", "1,2", "--units", "us", "--dose-unit", "rad", "-f", fmt]).stdout
              == plain, "%s: --units us --dose-unit rad changes the report" % fmt)
    if failures:
        print("units test: failed")
        sys.exit(1)
    print("units test: ok")


if __name__ == "__main__":
    main()
