"""The command line of the built program, run as a script would run it:

- each format read back with a real parser (json, csv); the figures for
  20 kt at 15 mph and 1000 kt at 45 mph equal those worked out on their own
  for the golden screens (tests/screens/fixtures/make_fixtures.py);
- the text report equals the golden screens byte for byte;
- refused command lines: status 2, nothing on standard output, the message
  on standard error;
- --help and --version; a report reads no standard input and writes no
  terminal sequences; standard output closed early is a quiet end by
  SIGPIPE (status 1 where it is ignored), never a success;
- the fatal error report's line on standard error when standard output is
  a transcript, and not when the screen is on the terminal (tmux).

    python3 test_cli.py PATH_TO_BUILT_kestravo
"""

import csv
import io
import json
import os
import re
import signal
import shlex
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
TESTS = os.path.dirname(HERE)
FIXTURES = os.path.join(TESTS, "screens", "fixtures")
sys.path.insert(0, FIXTURES)
sys.path.insert(0, HERE)
import make_fixtures  # noqa: E402  the figures behind the golden screens
import tmuxlib  # noqa: E402
import xml.etree.ElementTree as ElementTree  # noqa: E402
from failures import missing_tool, report  # noqa: E402
from make_fixtures import CONTOUR_RATES, f32  # noqa: E402

TRY = "Try 'kestravo --help' for more information."
FUSION = "WEAPON MUST HAVE A FUSION COMPONENT FALLOUT WILL BE SEVERELY OVERESTIMATED"


def warning(yield_text):
    return "kestravo: warning: %s kilotons: %s\n" % (yield_text, FUSION)
DOSES = ["%g" % dose for dose in make_fixtures.DOSES]  # as the reports name them: "18000" to "0.001"
# Every caveat, in the order of the CSV's flag columns.
CAVEATS = ["fusion_overestimate", "one_psi_excess", "idealized_pattern", "complete_at_arrival",
           "decay_past_its_range"]
SCALARS = [  # the report's name, the fixture script's figure
    ("fireball_radius_ft", "fireball"), ("casualty_radius_miles", "casualty"),
    ("no_local_fallout_height_ft", "noLocal"), ("breakaway_radius_air_ft", "air"),
    ("breakaway_radius_surface_ft", "surface"), ("one_psi_miles", "onePsi"),
    ("wind_at_one_mile_mph", "windAtMile"), ("second_degree_burn_miles", "burn"),
    ("cloud_top_ft", "top"), ("cloud_bottom_ft", "bottom"), ("cloud_radius_ft", "radius"),
    ("crater_diameter_ft", ("crater", 0)), ("crater_depth_ft", ("crater", 1)),
    ("containment_depth_ft", ("crater", 2)),
]

FAILURES = []


def check(condition, message):
    if not condition:
        FAILURES.append(message)


def run(binary, *args, stdin=subprocess.DEVNULL, timeout=30):
    return subprocess.run([binary] + list(args), stdin=stdin, capture_output=True, timeout=timeout)


# --- the figures ------------------------------------------------------------

def expected_figures(yield_kt, wind):
    """The figures of the scenario from the fixture script, as (name, value)."""
    e = make_fixtures.effects(yield_kt, wind)
    figures = [("yield_kt", e["W"]), ("windspeed_mph", e["v"]), ("display_yield", e["display"]),
               ("wind_factor", e["windFactor"])]
    for rate, (down, width, gz) in zip(CONTOUR_RATES, e["contours"]):
        figures += [("downwind_miles_%d" % rate, down), ("width_miles_%d" % rate, width),
                    ("gz_width_miles_%d" % rate, gz)]
    for dose, miles in zip(DOSES, e["prompt"]):
        figures.append(("prompt_dose_miles_" + dose.replace(".", "_"), miles))
    for name, key in SCALARS:
        figures.append((name, e[key[0]][key[1]] if isinstance(key, tuple) else e[key]))
    # Whole fission on smooth ground unless asked otherwise; fallout reaches
    # each contour's tip when the cloud's edge, carried by the wind, gets there.
    figures += [("fission_fraction", 1), ("terrain_factor", 1)]
    for rate, (down, _, _) in zip(CONTOUR_RATES, e["contours"]):
        figures.append(("tip_arrival_h_%d" % rate, f32(max(0.0, (down - e["radius"] / 5280) / e["v"]))))
    return figures, e["unit"].strip()


def flatten_json(obj):
    """A report object's figures under the CSV's names, checking its layout."""
    keys = list(obj.keys())
    want = (["yield_kt", "windspeed_mph", "display_yield", "display_unit", "wind_factor",
             "fallout_contours", "prompt_dose"] + [name for name, _ in SCALARS] +
            ["fission_fraction", "terrain_factor", "fusion_warning", "kestravo"])
    check(keys == want, "JSON keys in order: %s" % keys)
    flat = {k: obj[k] for k in ("yield_kt", "windspeed_mph", "display_yield", "wind_factor")}
    contours = obj["fallout_contours"]
    check([c.get("dose_rate_r_per_hr") for c in contours] == CONTOUR_RATES, "contour rates %s" % contours)
    for c in contours:
        check(list(c.keys()) == ["dose_rate_r_per_hr", "downwind_miles", "width_miles", "gz_width_miles",
                                 "area_mi2", "tip_arrival_h"],
              "contour keys %s" % list(c.keys()))
        rate = c["dose_rate_r_per_hr"]
        for k in ("downwind_miles", "width_miles", "gz_width_miles", "area_mi2", "tip_arrival_h"):
            flat["%s_%g" % (k, rate)] = c[k]
    doses = obj["prompt_dose"]
    check([d.get("dose_rad") for d in doses] == [float(d) for d in DOSES], "prompt dose levels %s" % doses)
    for d in doses:
        check(list(d.keys()) == ["dose_rad", "distance_miles"], "prompt dose keys %s" % list(d.keys()))
    for dose, d in zip(DOSES, doses):
        flat["prompt_dose_miles_" + dose.replace(".", "_")] = d["distance_miles"]
    for name in [name for name, _ in SCALARS] + ["fission_fraction", "terrain_factor"]:
        flat[name] = obj[name]
    return flat


def compare(where, got, yield_kt, wind):
    """got: name -> number (as parsed); every figure equals the fixture's single."""
    figures, unit = expected_figures(yield_kt, wind)
    for name, value in figures:
        if name not in got:
            check(False, "%s: %s missing" % (where, name))
            continue
        check(f32(float(got[name])) == value,
              "%s: %s is %r, the golden screens' figure %r" % (where, name, got[name], value))
    return unit


class RawNumber(str):
    """A JSON number as it was written."""


def raw_numbers(value, key=""):
    """Every number of a JSON value, with the key it stands under."""
    if isinstance(value, dict):
        for k, v in value.items():
            yield from raw_numbers(v, k)
    elif isinstance(value, list):
        for v in value:
            yield from raw_numbers(v, key)
    elif isinstance(value, RawNumber):
        yield key, str(value)


def test_json(binary):
    for yield_kt, wind in [(20, 15), (1000, 45)]:
        r = run(binary, "--yield", str(yield_kt), "--wind", str(wind), "--format", "json")
        check(r.returncode == 0, "json %g: status %d" % (yield_kt, r.returncode))
        check(r.stderr == (b"" if yield_kt <= 200 else warning("%g" % yield_kt).encode()),
              "json %g: standard error %r" % (yield_kt, r.stderr))
        obj = json.loads(r.stdout)
        check(isinstance(obj, dict), "json for one yield is an object")
        unit = compare("json %g kt" % yield_kt, flatten_json(obj), yield_kt, wind)
        check(obj["display_unit"] == unit, "json display_unit %r" % obj["display_unit"])
        # The stored singles, not the screens' rounding: no figure is cut to
        # the screens' two places.
        check(obj["fallout_contours"][0]["downwind_miles"] != round(obj["fallout_contours"][0]["downwind_miles"], 2),
              "json figures are not rounded")
        # Each number the shortest text of the value it was computed in: the
        # effects' singles, the fallout's doubles (the tips' figures and the
        # options' values), with ".0" after a whole number so that every
        # reader takes it for a float.
        for key, text in raw_numbers(json.loads(r.stdout, parse_float=RawNumber)):
            double = key.startswith("tip_") or key in ("fission_fraction", "terrain_factor")
            value = float(text) if double else f32(float(text))
            # (plain digits before an exponent of the same length)
            digits = range(1, 18) if double else range(1, 10)
            shortest = min((t for t in ("%.*g" % (p, value) for p in digits)
                            if (float(t) if double else f32(float(t))) == value),
                           key=lambda t: (len(t), "e" in t))
            if re.fullmatch(r"-?\d+", shortest):
                shortest += ".0"
            check(len(text) == len(shortest), "json number %s: %s is not the shortest (%s)" % (key, text, shortest))
        check(obj["fusion_warning"] is (yield_kt > 200), "json fusion_warning %r" % obj["fusion_warning"])
    # A sweep: an array, one object per yield, in order.
    r = run(binary, "-y", "20,1000", "-w", "45", "-f", "json")
    sweep = json.loads(r.stdout)
    check(isinstance(sweep, list) and [o["yield_kt"] for o in sweep] == [20, 1000], "json sweep %r" % r.stdout[:80])
    compare("json sweep 20 kt", flatten_json(sweep[0]), 20, 45)
    compare("json sweep 1000 kt", flatten_json(sweep[1]), 1000, 45)
    print("ok: json figures equal the golden screens' for 20 kt/15 mph and 1000 kt/45 mph; sweeps are arrays")


def test_csv(binary):
    r = run(binary, "-y", "20,1000,0.5", "--wind=45", "-f", "csv")
    check(r.returncode == 0, "csv status %d" % r.returncode)
    rows = list(csv.reader(io.StringIO(r.stdout.decode())))
    header = ["yield_kt", "windspeed_mph", "display_yield", "display_unit", "wind_factor"]
    for rate in CONTOUR_RATES:
        header += ["downwind_miles_%d" % rate, "width_miles_%d" % rate, "gz_width_miles_%d" % rate,
                   "area_mi2_%d" % rate]
    header += ["prompt_dose_miles_" + d.replace(".", "_") for d in DOSES] + [name for name, _ in SCALARS]
    header += ["fission_fraction", "terrain_factor"] + ["tip_arrival_h_%d" % rate for rate in CONTOUR_RATES]
    header += ["fusion_warning"] + ["caveat_" + c for c in CAVEATS]
    check(rows[0] == header, "csv header %s" % rows[0])
    check(len(rows) == 4, "csv: a header and one row per yield, %d rows" % len(rows))
    for row, yield_kt in zip(rows[1:], [20, 1000, 0.5]):
        got = dict(zip(rows[0], row))
        unit = compare("csv %g kt" % yield_kt, got, yield_kt, 45)
        check(got["display_unit"] == unit, "csv display_unit %r" % got["display_unit"])
        check(got["fusion_warning"] == ("true" if yield_kt > 200 else "false"), "csv fusion_warning %r" % got)
    # The same figures, written the same way, as the JSON report.
    j = json.loads(run(binary, "-y", "20", "-w", "45", "-f", "json").stdout)
    c = list(csv.reader(io.StringIO(run(binary, "-y", "20", "-w", "45", "-f", "csv").stdout.decode())))
    csv_row = dict(zip(c[0], c[1]))
    for name, value in flatten_json(j).items():
        check(float(csv_row[name]) == value, "csv %s %s, json %r" % (name, csv_row[name], value))
    print("ok: csv has the header, one row per yield, and the golden screens' figures")


def golden(screen, yield_kt, wind):
    name = "%s-%skt-%smph.txt" % (screen, make_fixtures.name_of(yield_kt), make_fixtures.name_of(wind))
    with open(os.path.join(FIXTURES, name), "rb") as f:
        return f.read()


def text_report(yield_kt, wind):
    return b"".join(golden(s, yield_kt, wind) + b"\f\n" for s, _ in make_fixtures.SCREENS)


def test_text(binary):
    r = run(binary, "--yield", "20")
    check(r.returncode == 0 and r.stderr == b"", "text 20: status %d, %r" % (r.returncode, r.stderr))
    check(r.stdout == text_report(20, 15), "text report for 20 kt differs from the golden screens")
    r = run(binary, "-y", "20", "-f", "text", "-w", "0")
    check(r.stdout == text_report(20, 15), "-f text -w 0 differs from the golden screens at 15 mph")
    r = run(binary, "-y", "1,20,1234,0.5", "-w", "15")
    want = b"".join(text_report(y, 15) for y in (1, 20, 1234, 0.5))
    check(r.stdout == want, "text sweep differs from the golden screens, one after the other")
    check(r.stderr == warning("1234").encode(), "text sweep over 200 kt: standard error %r" % r.stderr)
    print("ok: the text report equals the golden screens byte for byte")


YIELD_RANGE = "; the yield must be above 0 and below 200000 kilotons"
WIND_RANGE = "; the windspeed must be 8 to 45 mph, or 0 for the default 15"
ERRORS = [
    # arguments, the lines on standard error
    (["--foo"], ["kestravo: unknown option '--foo'", TRY]),
    (["-y"], ["kestravo: option '-y' needs a value", TRY]),
    (["--bogus", "--help"], ["kestravo: unknown option '--bogus'", TRY]),
    (["-y", "20", "--format", "xml"],
     ["kestravo: unknown format 'xml' (text, json, jsonl, csv, svg, geojson, kml or html)", TRY]),
    (["foo"], ["kestravo: unexpected argument 'foo'", TRY]),
    (["-i", "-", "-y", "20"], ["kestravo: --input gives the yields and windspeeds: not with --yield or --wind", TRY]),
    (["-y", "1,2", "-f", "geojson", "--at", "0,0"], ["kestravo: --format geojson is for one scenario, not 2", TRY]),
    (["-y", "1", "-f", "geojson"], ["kestravo: --format geojson needs --at LAT,LON", TRY]),
    # refused values: one line naming the option, the value and the range
    (["-y", "20 KT"], ["kestravo: --yield '20 KT': not a number" + YIELD_RANGE]),
    (["-y", "0", "-f", "json"], ["kestravo: --yield '0': not above 0" + YIELD_RANGE]),
    (["-y", "20,300000,40", "-f", "csv"], ["kestravo: --yield '300000': too large" + YIELD_RANGE]),
    (["-y", "20", "-w", "50"], ["kestravo: --wind '50': too high" + WIND_RANGE]),
    (["-y", "20", "-w", "7.99"], ["kestravo: --wind '7.99': too low" + WIND_RANGE]),
    (["-y", "20", "-w", ""], ["kestravo: --wind '': empty value" + WIND_RANGE]),
    (["-y", "20", "-w", "1\x1b]0;x\x07"], ["kestravo: --wind '1\\x1b]0;x\\x07': not a number" + WIND_RANGE]),
    (["-y", "1:10:0"], ["kestravo: --yield '1:10:0': the STEP of a range cannot be 0" + YIELD_RANGE]),
    (["-y", "20", "-w", "10:50:10"], ["kestravo: --wind '10:50:10': its item 5 (50) is too high" + WIND_RANGE]),
    (["-y", "1", "-f", "geojson", "--at", "91,0"],
     ["kestravo: --at '91,0': out of range; the latitude must be from -90 to 90 degrees"]),
    (["-y", "1", "-f", "geojson", "--at", "0,0", "--bearing", "400"],
     ["kestravo: --bearing '400': out of range; the bearing must be from 0 to 360 degrees"]),
]


def test_errors(binary):
    for args, lines in ERRORS:
        r = run(binary, *args)
        what = " ".join(shlex.quote(a) for a in args)
        check(r.returncode == 2, "%s: status %d, expected 2" % (what, r.returncode))
        check(r.stdout == b"", "%s: standard output %r" % (what, r.stdout[:80]))
        check(r.stderr.decode().split("\n") == lines + [""], "%s: standard error %r" % (what, r.stderr))
    print("ok: refused command lines end with status 2, their message and nothing on standard output")


def project_version():
    with open(os.path.join(os.path.dirname(TESTS), "CMakeLists.txt")) as f:
        return re.search(r"project\(kestravo VERSION ([0-9.]+)", f.read()).group(1)


def test_help_and_version(binary):
    for flag in ("--help", "-h"):
        r = run(binary, flag)
        text = r.stdout.decode()
        check(r.returncode == 0 and r.stderr == b"", "%s: status %d, %r" % (flag, r.returncode, r.stderr))
        check(text.startswith("Usage: kestravo"), "%s: %r" % (flag, text[:40]))
        for option in ("--yield", "--wind", "--format", "--at", "--bearing", "--help", "--version"):
            check(option in text, "%s does not name %s" % (flag, option))
        check(b"\x1b" not in r.stdout, "%s writes escape sequences" % flag)
    r = run(binary, "--version")
    lines = r.stdout.decode().split("\n")
    with open(os.path.join(os.path.dirname(TESTS), "LICENSE")) as f:
        licence = f.read().split("\n")
    check(r.returncode == 0 and lines[0] == "kestravo %s" % project_version(),
          "--version: status %d, %r" % (r.returncode, r.stdout))
    check(len(lines) > 2 and lines[1] == licence[2] and lines[2].startswith("License " + licence[0].split()[0]),
          "--version: the copyright and licence lines of LICENSE: %r" % lines)
    # GNU tools act on the first of --help and --version, over anything after it.
    for args, first in [(["--help", "--bogus"], "Usage: kestravo"), (["--version", "--help"], "kestravo "),
                        (["--help", "--version"], "Usage: kestravo"), (["-y", "0", "-h"], "Usage: kestravo"),
                        (["--version", "-y"], "kestravo ")]:
        r = run(binary, *args)
        check(r.returncode == 0 and r.stdout.decode().startswith(first) and r.stderr == b"",
              "%s: status %d, %r" % (args, r.returncode, r.stdout[:30]))
    print("ok: --help names every option; --version is the project's version and licence; the first wins")


def test_no_terminal_no_input(binary):
    # Standard input open and never written: a report must not wait for it.
    with subprocess.Popen([binary, "-y", "20"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE) as p:
        try:
            out, err = p.communicate(timeout=20)
        except subprocess.TimeoutExpired:
            p.kill()
            out, err = p.communicate()
            check(False, "a report waits for standard input")
        check(out == text_report(20, 15), "a report with standard input a pipe")
    # Standard input closed altogether.
    r = subprocess.run(["sh", "-c", 'exec "$0" -y 20 -f json <&-', binary], capture_output=True, timeout=20)
    check(r.returncode == 0 and json.loads(r.stdout)["yield_kt"] == 20, "a report with standard input closed")
    for fmt in ("text", "json", "csv"):
        out = run(binary, "-y", "20", "-f", fmt).stdout
        check(b"\x1b" not in out and b"\a" not in out, "%s report holds terminal sequences" % fmt)
    print("ok: reports read no standard input and write no terminal sequences")


def ignore_sigpipe():
    signal.signal(signal.SIGPIPE, signal.SIG_IGN)


def test_closed_early(binary):
    """A reader that leaves early ends the report as it ends GNU tools: by
    SIGPIPE, or where the caller ignores SIGPIPE with status 1; quietly
    either way, and never as a success."""
    sweep = "1:200:0.25"  # far more than a pipe holds, in every format
    for fmt in ("text", "json", "csv"):
        for preexec, want in ((None, -signal.SIGPIPE), (ignore_sigpipe, 1)):
            with subprocess.Popen([binary, "-y", sweep, "-f", fmt], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, preexec_fn=preexec) as p:
                p.stdout.read(10)
                p.stdout.close()
                err = p.stderr.read()
                status = p.wait(timeout=30)
            check(status == want and err == b"", "%s closed early%s: status %d, %r" %
                  (fmt, " (SIGPIPE ignored)" if preexec else "", status, err))
    # A pipe closed before the first write: the short outputs too.
    for args in (["--help"], ["--version"], ["-y", "20", "-f", "json"], ["-y", "20", "-f", "svg"]):
        for preexec, want in ((None, -signal.SIGPIPE), (ignore_sigpipe, 1)):
            read_end, write_end = os.pipe()
            os.close(read_end)
            r = subprocess.run([binary] + args, stdin=subprocess.DEVNULL, stdout=write_end, stderr=subprocess.PIPE,
                               preexec_fn=preexec, timeout=30)
            os.close(write_end)
            check(r.returncode == want and r.stderr == b"", "%s into a closed pipe%s: status %d, %r" %
                  (args, " (SIGPIPE ignored)" if preexec else "", r.returncode, r.stderr))
    r = subprocess.run(["bash", "-c", 'set -o pipefail; "$0" -y "$1" | head -c 10; echo " status $?"',
                        binary, sweep], capture_output=True, timeout=30)
    check(r.stdout.endswith(b" status 141\n") and len(r.stdout) == 10 + len(b" status 141\n") and r.stderr == b"",
          "| head -c 10: %r, %r" % (r.stdout, r.stderr))
    print("ok: standard output closed early ends a report by SIGPIPE (status 1 where it is ignored), quietly")


def test_pictures(binary):
    """The drawing and the map are reached from the command line with its
    values (their content has tests of its own)."""
    r = run(binary, "-y", "20", "-w", "30", "--format=svg")
    check(r.returncode == 0 and r.stderr == b"", "svg: status %d, %r" % (r.returncode, r.stderr))
    root = ElementTree.fromstring(r.stdout)
    check(root.tag == "{http://www.w3.org/2000/svg}svg", "svg root %s" % root.tag)
    check(b"30 miles per hour" in r.stdout, "svg title lacks the windspeed")
    r = run(binary, "-y", "20", "-f", "geojson", "--at", "-33.9,151.2", "--bearing", "200")
    check(r.returncode == 0 and r.stderr == b"", "geojson: status %d, %r" % (r.returncode, r.stderr))
    collection = json.loads(r.stdout)
    check(collection.get("type") == "FeatureCollection", "geojson type %r" % collection.get("type"))
    points = [f for f in collection["features"] if f["geometry"]["type"] == "Point"]
    check(len(points) == 1 and points[0]["geometry"]["coordinates"] == [151.2, -33.9],
          "geojson ground zero %r" % [p["geometry"] for p in points])
    check(points and points[0]["properties"].get("yield_kt") == 20, "geojson ground zero's yield")
    print("ok: --format svg and geojson write the drawing and the map of the values given")


# --- the fatal error report -------------------------------------------------

END_IN_ENTRY = b"x"  # the title's key, then input ends in the yield entry
MESSAGE = "kestravo: Input past end of file"


def test_fatal_error_line(binary):
    r = subprocess.run([binary], input=END_IN_ENTRY, capture_output=True, timeout=30)
    check(r.returncode == 1, "fatal error into a transcript: status %d" % r.returncode)
    check(r.stderr == (MESSAGE + "\n").encode(), "fatal error into a transcript: standard error %r" % r.stderr)
    check(b"Input past end of file in module KESTRAVO" in r.stdout, "the transcript lost the report")
    # A typical run ends well and says nothing on standard error.
    with open(os.path.join(HERE, "fixtures", "typical_run.keys"), "rb") as f:
        r = subprocess.run([binary], stdin=f, capture_output=True, timeout=60)
    check(r.returncode == 0 and r.stderr == b"", "typical run: status %d, %r" % (r.returncode, r.stderr))
    if not tmuxlib.tmux_available():
        missing_tool("tmux", FAILURES, "the terminal cases")
        return
    fd, keys = tempfile.mkstemp(prefix="kestravo-keys-")
    os.write(fd, END_IN_ENTRY)
    os.close(fd)
    try:
        # The screen on the terminal, standard error too: the report alone.
        command = ["sh", "-c", "exec %s < %s" % (shlex.quote(binary), shlex.quote(keys))]
        with tmuxlib.Session(command) as s:
            status = s.wait_exit()
            screen = s.screen_text()
            check(status == 1 and "Input past end of file in module KESTRAVO" in screen,
                  "fatal error on the terminal: status %d\n%s" % (status, screen))
            check(MESSAGE not in screen, "fatal error on the terminal: the line on standard error too\n" + screen)
        # The screen into a file, standard error on the terminal: the line.
        fd, out = tempfile.mkstemp(prefix="kestravo-out-")
        os.close(fd)
        try:
            command = ["sh", "-c", "exec %s < %s > %s" % (shlex.quote(binary), shlex.quote(keys), shlex.quote(out))]
            with tmuxlib.Session(command) as s:
                status = s.wait_exit()
                screen = s.screen_text()
                check(status == 1 and MESSAGE in screen,
                      "fatal error into a file: status %d, terminal:\n%s" % (status, screen))
        finally:
            os.unlink(out)
        # A report on the terminal: plain text, the settings untouched.
        with tmuxlib.Session([binary, "-y", "20", "-f", "json"], height=90) as s:
            status = s.wait_exit()
            check(status == 0 and '"fusion_warning": false,' in s.screen_text(), "json report on a terminal")
            check(s.stty_after() == s.stty_before(), "a report changed the terminal's settings")
    finally:
        os.unlink(keys)
    print("ok: the fatal error's line goes to standard error only when the screen is not on the terminal")


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: %s PATH_TO_kestravo" % sys.argv[0])
    binary = os.path.abspath(sys.argv[1])
    test_json(binary)
    test_csv(binary)
    test_text(binary)
    test_errors(binary)
    test_pictures(binary)
    test_help_and_version(binary)
    test_no_terminal_no_input(binary)
    test_closed_early(binary)
    test_fatal_error_line(binary)
    return report("cli", FAILURES)


if __name__ == "__main__":
    sys.exit(main())
