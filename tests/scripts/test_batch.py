"""The command line at scale, run as a script would run it, every output
read back with Python's own json and csv readers:

- scenario files and streams (CSV and JSON Lines, from a file and from
  standard input) give the same figures as each scenario asked for alone;
- grids and ranges, item by item, yields outer and windspeeds inner; ranges
  of any length judged at once;
- a bad record at a known line ends the run after the records before it, or
  with --keep-going is reported and passed over; a line without an end is
  said at once and ends the run;
- the program's own JSON Lines, CSV and JSON read back with --input give
  the same figures, id, name, label and --pass's columns carried in front;
- so do the outputs of every fallout option, in each unit system: an open
  stay, a point in km or on the map, --stay-for and --rate-below; the
  refusals say the range in the units given;
- warnings once per yield, --quiet, and every figure a float.

    python3 test_batch.py PATH_TO_BUILT_kestravo
"""

import base64
import csv
import io
import json
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import test_cli  # noqa: E402  the figures, the runner and the failures list
from failures import report  # noqa: E402
from make_fixtures import f32  # noqa: E402
from test_cli import check, run, warning  # noqa: E402

SCENARIOS = [(20, 15), (1000, 45), (0.5, 8), (150000, 30)]


def csv_rows(data):
    return list(csv.DictReader(io.StringIO(data.decode())))


def jsonl(data):
    return [json.loads(line) for line in data.decode().split("\n") if line]


def test_input_equals_single_reports(binary):
    singles = {fmt: [run(binary, "-y", str(y), "-w", str(w), "-f", fmt, "-q").stdout for y, w in SCENARIOS]
               for fmt in ("json", "csv", "text")}
    want_json = [json.loads(s) for s in singles["json"]]
    want_csv = [csv_rows(s)[0] for s in singles["csv"]]
    want_text = b"".join(singles["text"])
    for y, w in SCENARIOS:
        test_cli.compare("single %g kt" % y, test_cli.flatten_json(json.loads(
            run(binary, "-y", str(y), "-w", str(w), "-f", "json", "-q").stdout)), y, w)
    inputs = {
        "csv": "# yield and windspeed\nyield_kt,windspeed_mph\r\n" +
               "".join("%g,%g\r\n" % s for s in SCENARIOS) + "\n",
        "jsonl": "".join('{"yield_kt": %g, "windspeed_mph": "%g"}\n' % s for s in SCENARIOS),
    }
    with tempfile.TemporaryDirectory() as tmp:
        for kind, text in inputs.items():
            path = os.path.join(tmp, "scenarios." + kind)
            with open(path, "w") as f:
                f.write(text)
            for source, args, stdin in [("file", ["-i", path], subprocess.DEVNULL),
                                        ("stdin", ["--input", "-"], open(path, "rb")),
                                        ("given format", ["-i", path, "--input-format", kind], subprocess.DEVNULL)]:
                what = "%s input from %s" % (kind, source)
                r = run(binary, *args, "-f", "json", "-q", stdin=stdin)
                check(r.returncode == 0 and r.stderr == b"", "%s: status %d, %r" % (what, r.returncode, r.stderr))
                check(json.loads(r.stdout) == want_json, "%s: json differs from the single reports" % what)
                if stdin is not subprocess.DEVNULL:
                    stdin.seek(0)
                r = run(binary, *args, "-f", "csv", "-q", stdin=stdin)
                check(csv_rows(r.stdout) == want_csv, "%s: csv differs from the single reports" % what)
                if stdin is not subprocess.DEVNULL:
                    stdin.seek(0)
                r = run(binary, *args, "-f", "jsonl", "-q", stdin=stdin)
                check(jsonl(r.stdout) == want_json, "%s: jsonl differs from the single reports" % what)
                if stdin is not subprocess.DEVNULL:
                    stdin.seek(0)
                r = run(binary, *args, "-q", stdin=stdin)
                check(r.stdout == want_text, "%s: text differs from the single reports" % what)
                if stdin is not subprocess.DEVNULL:
                    stdin.close()
        # One record is still an array: the shape follows the kind of run.
        path = os.path.join(tmp, "one.csv")
        with open(path, "w") as f:
            f.write("yield_kt\n20\n")
        one = json.loads(run(binary, "-i", path, "-f", "json").stdout)
        check(one == [want_json[0]], "an input of one record is an array of one object")
    print("ok: csv and jsonl input, from a file and from stdin, equal the single reports in every format")


# A record's fallout keys, and the options that ask the same.
FALLOUT_RECORDS = [
    ({"time_h": 2, "shelter": "basement"}, ["--time", "2", "--shelter", "basement"]),
    ({"stay_start_h": 1, "stay_end_h": "inf", "dose_limit_rad": 50}, ["--stay", "1,inf", "--dose-limit", "50"]),
    ({"fission_fraction": 0.5, "terrain_factor": "0.7", "point_downwind_miles": 12},
     ["--fission", "0.5", "--terrain", "0.7", "--point", "12"]),
    ({"lat": 30, "lon": -140, "bearing_deg": 60, "point_lat": 30.5, "point_lon": -139},
     ["--at", "30,-140", "--bearing", "60", "--point-at", "30.5,-139"]),
]


def test_fallout_keys(binary):
    lines = "".join(json.dumps(dict(yield_kt=20, **keys)) + "\n" for keys, _ in FALLOUT_RECORDS)
    r = subprocess.run([binary, "-i", "-", "-f", "jsonl"], input=lines.encode(), capture_output=True, timeout=60)
    got = jsonl(r.stdout)
    check(r.returncode == 0 and len(got) == len(FALLOUT_RECORDS), "fallout keys: status %d, %r" % (r.returncode, r.stderr))
    for record, (keys, options) in zip(got, FALLOUT_RECORDS):
        want = json.loads(run(binary, "-y", "20", "-f", "json", *options).stdout)
        check(record == want, "the record %r differs from the options %r" % (keys, options))
    # A record's bad fallout value is named by its line and its key.
    r = subprocess.run([binary, "-i", "-", "-f", "csv"], input=b"yield_kt,time_h\n20,2\n20,9999\n",
                       capture_output=True, timeout=60)
    check(r.returncode == 2 and r.stderr == b"kestravo: <stdin>:3: time_h '9999': hours after the burst "
          b"from 0.5 to 5000 wanted\n", "a bad time_h: %r" % r.stderr)
    print("ok: a record's fallout keys give what their options give")


def test_grids_and_ranges(binary):
    cases = [
        # arguments, the (yield, wind) of each scenario in order
        (["-y", "1:100000:x10", "-w", "8:45:37"],
         [(y, w) for y in (1, 10, 100, 1000, 10000, 100000) for w in (8, 45)]),
        (["-y", "20", "-y", "5:1:-2", "-w", "10", "-w", "0,30"],
         [(y, w) for y in (20, 5, 3, 1) for w in (10, 15, 30)]),
        (["-y", "0.1:1:0.1"], [(f32(i / 10), 15) for i in range(1, 11)]),
        (["-y", "8:45:1"], [(y, 15) for y in range(8, 46)]),
    ]
    for args, want in cases:
        r = run(binary, *args, "-f", "jsonl", "-q")
        got = [(f32(o["yield_kt"]), f32(o["windspeed_mph"])) for o in jsonl(r.stdout)]
        check(r.returncode == 0 and got == [(f32(y), f32(w)) for y, w in want],
              "%s: %r, expected %r" % (args, got[:8], want[:8]))
    # Steps are counted, not summed: exactly 100,000 items, each i/2.
    r = run(binary, "-y", "0.5:50000:0.5", "-f", "csv", "-q", timeout=300)
    yields = [float(row["yield_kt"]) for row in csv_rows(r.stdout)]
    check(len(yields) == 100000 and yields == [(i + 1) / 2 for i in range(100000)],
          "0.5:50000:0.5: %d items, last %r" % (len(yields), yields[-1:]))
    print("ok: grids and ranges, item by item, yields outer and windspeeds inner")


# The command-line fuzz target's finding: NUL-separated arguments.
FINE_RANGE_FINDING = base64.b64decode("LXcANy45OQAteQAwLjU6MjowLjAwMDAwMDAwMDAwMDAwNQAtcQAA")


def test_ranges_judged_at_once(binary):
    """A range of any length is judged before anything is written without
    visiting its items, so each of these ends within the run's own timeout
    (they once ran for days): with one line naming the option."""
    finding = [a.decode() for a in FINE_RANGE_FINDING.split(b"\0") if a]
    cases = [
        (finding, "--yield '0.5:2:0.000000000000005': the STEP is below single precision"),
        (["-y", "20", "-w", "8:45:1e-13", "-f", "csv"], "--wind '8:45:1e-13': the STEP is below single precision"),
        # 7.5 million items judged, then the windspeed after them
        (["-y", "0.5:2:0.0000002", "-w", "7.99", "-q"], "--wind '7.99': too low"),
        (["-y", "1e-30:199999:x1.0000002", "-w", "50"], "--wind '50': too high"),
    ]
    for args, want in cases:
        r = run(binary, *args, timeout=60)
        lines = r.stderr.decode().splitlines()
        check(r.returncode == 2 and r.stdout == b"" and len(lines) == 1 and lines[0].startswith("kestravo: " + want),
              "%s: status %d, %r" % (args, r.returncode, lines))
    print("ok: ranges of any length judged at once, the refusal named")


BAD = ("yield_kt,windspeed_mph\n"  # line 1
       "20,10\n"                   # 2
       "# a comment\n"             # 3
       "30,60\n"                   # 4: refused
       "40,10\n"                   # 5
       "50\n"                      # 6: a cell short
       "60,10\n")                  # 7


def test_bad_records(binary):
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "bad.csv")
        with open(path, "w") as f:
            f.write(BAD)
        line4 = "kestravo: %s:4: windspeed_mph '60': too high%s\n" % (path, test_cli.WIND_RANGE)
        line6 = "kestravo: %s:6: 1 cell where the header has 2\n" % path
        r = run(binary, "-i", path, "-f", "csv")
        check(r.returncode == 2 and r.stderr.decode() == line4, "bad record: status %d, %r" % (r.returncode, r.stderr))
        check([row["yield_kt"] for row in csv_rows(r.stdout)] == ["20.0"], "bad record: the records before it")
        r = run(binary, "-i", path, "-f", "json", "--keep-going")
        check(r.returncode == 1 and r.stderr.decode() == line4 + line6,
              "--keep-going: status %d, %r" % (r.returncode, r.stderr))
        check([o["yield_kt"] for o in json.loads(r.stdout)] == [20, 40, 60], "--keep-going: the good records")
        with open(path, "rb") as f:
            r = run(binary, "-i", "-", "-f", "jsonl", stdin=f)
        check(r.returncode == 2 and r.stderr.decode() == line4.replace(path, "<stdin>"),
              "bad record on stdin: %r" % r.stderr)
        r = run(binary, "-i", os.path.join(tmp, "missing.csv"))
        check(r.returncode == 2 and r.stderr.decode().endswith("missing.csv: No such file or directory\n")
              and r.stdout == b"", "a missing input: status %d, %r" % (r.returncode, r.stderr))
    print("ok: a bad record names its line; it ends the run (2) or, with --keep-going, is passed over (1)")


def test_endless_lines(binary):
    """A line that never ends is said as soon as it passes the limit; the run
    then ends (with --keep-going once a bound of its rest is passed), within
    the run's own timeout."""
    header = "kestravo: %s:1: a header longer than 65536 bytes"
    line = "kestravo: %s:1: a line longer than 65536 bytes"
    rest = "kestravo: %s:1: a line longer than 16777216 bytes: the rest is not read"
    endless = 'yes | tr -d "\\n" | "$0" -i - "$@"'
    cases = [
        ([binary, "-i", "/dev/zero"], [header % "/dev/zero"]),
        ([binary, "-i", "/dev/zero", "--keep-going"], [header % "/dev/zero"]),
        ([binary, "-i", "/dev/zero", "--input-format", "jsonl"], [line % "/dev/zero"]),
        ([binary, "-i", "/dev/zero", "--input-format", "jsonl", "--keep-going"],
         [line % "/dev/zero", rest % "/dev/zero"]),
        (["sh", "-c", endless, binary], [header % "<stdin>"]),
        (["sh", "-c", endless, binary, "--input-format", "jsonl", "--keep-going"],
         [line % "<stdin>", rest % "<stdin>"]),
    ]
    for args, want in cases:
        r = subprocess.run(args, stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
        got = r.stderr.decode().splitlines()
        check(r.returncode == 2 and got == want, "%s: status %d, %r" % (args[1:], r.returncode, got))
    print("ok: a line without an end is said at once and ends the run")


def test_round_trips(binary):
    """The program's own outputs read back with --input give the same
    figures, the carried columns (id, name, label, --pass) kept at the
    front, whatever fallout options the records hold."""
    scenarios = "id,name,yield_kt,windspeed_mph,site\nA,\"first, of two\",20,15,north\nB,,1000,30,\n"
    options = [[], ["--time", "2", "--stay", "1,10", "--shelter", "basement", "--dose-limit", "100",
                    "--point", "5,1", "--fission", "0.5", "--terrain", "0.7"], ["--shelter", "40", "--time", "1"]]
    for extra in options:
        for fmt in ("jsonl", "csv", "json"):
            first = subprocess.run([binary, "-i", "-", "--pass", "site", "-f", fmt, "-q"] + extra,
                                   input=scenarios.encode(), capture_output=True, timeout=60)
            again = subprocess.run([binary, "-i", "-", "--pass", "site", "-f", fmt, "-q"],
                                   input=first.stdout, capture_output=True, timeout=60)
            what = "-f %s %s | kestravo -i -" % (fmt, " ".join(extra))
            check(first.returncode == 0 and again.returncode == 0 and again.stdout == first.stdout,
                  "%s: status %d, %r" % (what, again.returncode, again.stderr[-300:]))
            if fmt == "csv":
                rows = csv_rows(first.stdout)
                check(list(rows[0])[:3] == ["id", "name", "site"] and
                      [(r["id"], r["name"], r["site"]) for r in rows] == [("A", "first, of two", "north"), ("B", "", "")],
                      "%s: carried columns %r" % (what, rows[:1]))
            else:
                records = jsonl(first.stdout) if fmt == "jsonl" else json.loads(first.stdout)
                check([list(r)[:3] for r in records] == [["id", "name", "site"]] * 2 and
                      [(r["id"], r["name"], r["site"]) for r in records] == [("A", "first, of two", "north"), ("B", "", "")],
                      "%s: carried members %r" % (what, [list(r)[:4] for r in records]))
    # The text pages: the carried values one to a line before each record's pages.
    text = subprocess.run([binary, "-i", "-", "--pass", "site", "-q"], input=scenarios.encode(),
                          capture_output=True, timeout=60).stdout.decode()
    single = run(binary, "-y", "1000", "-w", "30").stdout.decode()
    check(text.startswith("id: A\nname: first, of two\nsite: north\n") and
          text.endswith("id: B\nname: \nsite: \n" + single), "text: the carried lines %r" % text[:80])
    # The outputs of the options alone read back too, into every other format.
    for fmt in ("jsonl", "csv", "json"):
        for into in ("jsonl", "csv", "json"):
            out = run(binary, "-y", "20,300", "-w", "10", "-f", fmt, "-q").stdout
            back = subprocess.run([binary, "-i", "-", "-f", into, "-q"], input=out, capture_output=True, timeout=60)
            want = run(binary, "-y", "20,300", "-w", "10", "-f", into, "-q").stdout
            check(back.returncode == 0 and back.stdout == want,
                  "-f %s | kestravo -i - -f %s: status %d, %r" % (fmt, into, back.returncode, back.stderr[-300:]))
    print("ok: JSON Lines, CSV and JSON outputs read back give the same figures, the carried columns kept")


# The options a record's output must carry to read back to the same
# figures, in each unit system: an open stay, a point in km, a point given on
# the map (ground zero and the bearing written with it), --stay-for and
# --rate-below in Gy and Gy/h, inside the innermost contour.
ROUND_TRIPS = [
    (15, ["--point", "10", "--stay", "0,inf", "--dose-limit", "50"]),
    (15, ["--units", "metric", "--point", "10,2", "--stay", "2,inf", "--dose-limit", "50", "--time", "3"]),
    (15, ["--dose-unit", "gy", "--dose-limit", "0.5", "--stay-for", "4", "--rate-below", "0.01",
          "--point", "20,-1", "--shelter", "basement"]),
    (15, ["--point-at", "40.1,-75", "--at", "40,-76", "--bearing", "80", "--stay", "1,inf", "--dose-limit", "25",
          "--shelter", "basement", "--time", "3"]),
    (15, ["--units", "metric", "--dose-unit", "gy", "--point-at", "40.1,-75", "--at", "40,-76", "--stay-for", "3",
          "--dose-limit", "0.2", "--rate-below", "0.01", "--fission", "0.5", "--terrain", "0.7", "--shelter", "40"]),
    (20, ["--point", "0.5,0", "--time", "2", "--stay", "0,24", "--dose-limit", "50", "--shelter", "frame-house",
          "--stay-for", "2", "--rate-below", "1"]),
    # near 30 mph two mph singles share one km/h single: the km/h written
    # must still read back to the mph
    (29, ["--units", "metric", "--point", "3", "--time", "1"]),
]


def test_round_trips_of_the_fallout_options(binary):
    """Each format's output of the fallout options, read back with only the
    units given (which say the units of the output, not of the input), gives
    the same bytes again and the same JSON as the options themselves, the id
    kept."""
    for wind, options in ROUND_TRIPS:
        units = [a for i, a in enumerate(options)
                 if a in ("--units", "--dose-unit") or (i and options[i - 1] in ("--units", "--dose-unit"))]
        records = b"id,yield_kt,windspeed_mph\nA,20,%d\nB,300,%d\n" % (wind, wind)
        want = subprocess.run([binary, "-i", "-", "-f", "json", "-q"] + options, input=records,
                              capture_output=True, timeout=60)
        check(want.returncode == 0, "%s: %r" % (options, want.stderr))
        for fmt in ("jsonl", "csv", "json"):
            what = "-f %s %s | kestravo -i - %s" % (fmt, " ".join(options), " ".join(units))
            first = subprocess.run([binary, "-i", "-", "-f", fmt, "-q"] + options, input=records,
                                   capture_output=True, timeout=60)
            again = subprocess.run([binary, "-i", "-", "-f", fmt, "-q"] + units, input=first.stdout,
                                   capture_output=True, timeout=60)
            check(first.returncode == 0 and again.returncode == 0 and again.stdout == first.stdout,
                  "%s: status %d, %r" % (what, again.returncode, again.stderr[-300:]))
            as_json = subprocess.run([binary, "-i", "-", "-f", "json", "-q"] + units, input=first.stdout,
                                     capture_output=True, timeout=60)
            back = json.loads(as_json.stdout) if as_json.returncode == 0 else None
            check(back is not None and back == json.loads(want.stdout),
                  "%s -f json: not the options' JSON: %r" % (what, as_json.stderr[-300:]))
            check(back is not None and [r.get("id") for r in back] == ["A", "B"], "%s: the ids" % what)
    # A record given in US keys, written in km and grays, reads back to the
    # very same figures (each converted value written to the digits that
    # read back to it), and so does a metric one written in US units.
    for keys, units in (
            ("id,yield_kt,windspeed_mph,point_downwind_miles,point_crosswind_miles,dose_limit_rad,"
             "rate_below_r_per_hr,stay_start_h,stay_end_h\nA,20,29,10.3,-0.7,33,1.7,1,\nB,300,31,242.72,22.0454,"
             "488.353,0.019,0,\n", ["--units", "metric", "--dose-unit", "gy"]),
            ("id,yield_kt,windspeed_kmh,point_downwind_km,point_crosswind_km,dose_limit_gy,rate_below_gy_per_h\n"
             "A,20,46.670976,16.5762432,-1.1,0.33,0.017\nB,300,50,390.6,35.477,4.88353,0.00019\n", [])):
        for fmt in ("jsonl", "csv", "json"):
            first = subprocess.run([binary, "-i", "-", "-f", fmt, "-q"] + units, input=keys.encode(),
                                   capture_output=True, timeout=60)
            again = subprocess.run([binary, "-i", "-", "-f", fmt, "-q"] + units, input=first.stdout,
                                   capture_output=True, timeout=60)
            check(first.returncode == 0 and again.returncode == 0 and again.stdout == first.stdout,
                  "%s in other units, -f %s read back: %r" % (keys.split(",")[3], fmt, again.stderr[-300:]))
    # A metric output read back without --units gives the very mph given.
    winds = ["15", "15.3", "29", "29.000002", "31.999998", "8", "45", "0"]
    records = ("yield_kt,windspeed_mph\n" + "".join("20,%s\n" % w for w in winds)).encode()
    metric = subprocess.run([binary, "-i", "-", "--units", "metric", "-f", "jsonl"], input=records,
                            capture_output=True, timeout=60)
    back = subprocess.run([binary, "-i", "-", "-f", "csv"], input=metric.stdout, capture_output=True, timeout=60)
    got = [row["windspeed_mph"] for row in csv_rows(back.stdout)] if back.returncode == 0 else back.stderr
    check(got == ["15.0" if w == "0" else "%r" % float(w) for w in winds],
          "metric windspeeds read back: %r" % got)
    # The brief's own case, through standard input as a user pipes it.
    for fmt in ("jsonl", "csv", "json"):
        out = run(binary, "-y", "20", "--point", "10", "--stay", "0,inf", "--dose-limit", "50", "-f", fmt).stdout
        back = subprocess.run([binary, "-i", "-", "-f", "json"], input=out, capture_output=True, timeout=60)
        single = json.loads(run(binary, "-y", "20", "--point", "10", "--stay", "0,inf", "--dose-limit", "50",
                                "-f", "json").stdout)
        check(back.returncode == 0 and json.loads(back.stdout) == [single],
              "-f %s of an open stay read back: %r" % (fmt, back.stderr))
    # Refusals say the range in the units given, for an option and a column.
    for args, stdin, line in (
            (["-y", "20", "--units", "metric", "--point", "x"], b"",
             "kestravo: --point 'x': DOWN[,CROSS] km wanted, any numbers"),
            (["-y", "20", "--dose-unit", "gy", "--dose-limit", "0"], b"",
             "kestravo: --dose-limit '0': a dose in Gy above 0 wanted"),
            (["-y", "20", "--point", "x"], b"", "kestravo: --point 'x': DOWN[,CROSS] miles wanted, any numbers"),
            (["-i", "-"], b"yield_kt,dose_limit_gy\n20,-1\n",
             "kestravo: <stdin>:2: dose_limit_gy '-1': a dose in Gy above 0 wanted"),
            (["-i", "-"], b'{"yield_kt": 20, "rate_below_gy_per_h": 0}\n',
             "kestravo: <stdin>:1: rate_below_gy_per_h '0': a rate in Gy/h above 0 wanted"),
            (["-i", "-", "--units", "metric"], b"yield_kt,point_downwind_miles\n20,far\n",
             "kestravo: <stdin>:2: point_downwind_miles 'far': a distance in miles wanted, any number")):
        r = subprocess.run([binary, "-f", "json"] + args, input=stdin, capture_output=True, timeout=60)
        check(r.returncode == 2 and r.stderr.decode().splitlines() == [line],
              "%s: status %d, %r" % (args, r.returncode, r.stderr))
    print("ok: the fallout options' outputs read back to the same figures in every unit system, the ids kept")


def header(data):
    return data.decode().split("\n", 1)[0]


def test_the_csv_header_is_the_command_lines_and_the_inputs(binary):
    """A CSV output's header is fixed by the command line and the input's
    columns (a CSV header, a JSON input's first record's keys): the same
    with no record, with its first record refused and with good records."""
    placed = ["--point-at", "40.1,-75", "--at", "40,-76"]
    cases = [
        # options, an input that yields no row, one that does
        (placed, "yield_kt\n", "yield_kt\n20\n"),
        (placed, "yield_kt\n0\n", "yield_kt\n20\n"),
        ([], "id,yield_kt\nA,0\n", "id,yield_kt\nA,20\n"),
        ([], "id,name,yield_kt\n", "id,name,yield_kt\nA,x,20\n"),
        ([], '{"id": "A", "yield_kt": 0}\n', '{"id": "A", "yield_kt": 20}\n'),
        ([], "yield_kt,time_h,point_downwind_km\n0,2,1\n", "yield_kt,time_h,point_downwind_km\n20,2,1\n"),
        # a JSON null is no value: the key is no column; a stay's end alone,
        # null or over --stay's, is --stay's stay
        ([], '{"yield_kt": 0, "time_h": null}\n', '{"yield_kt": 20, "time_h": null}\n'),
        ([], '{"yield_kt": 0, "stay_end_h": null}\n', '{"yield_kt": 20, "stay_end_h": null}\n'),
        (["--stay", "1,5"], "yield_kt,stay_end_h\n0,2\n", "yield_kt,stay_end_h\n20,\n"),
        (["--time", "2"], '{"yield_kt": 20, "stay_start_h": 1, "stay_end_h": -1, "lat": 1, "lon": 2, '
         '"point_lat": 1.1, "point_lon": 2}\n',
         '{"yield_kt": 20, "stay_start_h": 1, "stay_end_h": null, "lat": 1, "lon": 2, "point_lat": 1.1, '
         '"point_lon": 2}\n'),
    ]
    for options, none, some in cases:
        empty = subprocess.run([binary, "-i", "-", "-f", "csv", "-q"] + options, input=none.encode(),
                               capture_output=True, timeout=60)
        full = subprocess.run([binary, "-i", "-", "-f", "csv", "-q"] + options, input=some.encode(),
                              capture_output=True, timeout=60)
        check(full.returncode == 0 and len(csv_rows(full.stdout)) == 1, "%r: %r" % (some, full.stderr))
        got, want = header(empty.stdout).split(","), header(full.stdout).split(",")
        check(got == want, "%s %r: the header lacks %s, has %s more" % (
            options, none, [c for c in want if c not in got], [c for c in got if c not in want]))
    # Passed over with --keep-going, a first refused record leaves the same
    # header; a record whose empty cell leaves out a value the columns hold
    # is refused.
    r = subprocess.run([binary, "-i", "-", "-f", "csv", "-q", "--keep-going"],
                       input=b"id,yield_kt,time_h\nA,0,1\nB,20,\nC,20,3\n", capture_output=True, timeout=60)
    alone = subprocess.run([binary, "-i", "-", "-f", "csv", "-q"], input=b"id,yield_kt,time_h\nC,20,3\n",
                           capture_output=True, timeout=60)
    check(r.stdout == alone.stdout, "keep-going: not the good record's output alone: %r" % r.stdout[-200:])
    rows = csv_rows(r.stdout)
    check(r.returncode == 1 and [row["id"] for row in rows] == ["C"] and rows[0]["time_h"] == "3.0",
          "keep-going: %r" % r.stdout[:200])
    check(r.stderr.decode().splitlines()[1:] == [
        "kestravo: <stdin>:3: its fallout values differ from the output's columns (the command line's and the "
        "input's header's or first record's): CSV's columns are the same for every row"],
          "an empty time_h: %r" % r.stderr)
    del alone
    print("ok: the CSV header is the same whatever the records hold")


def test_warnings_and_quiet(binary):
    r = run(binary, "-y", "300,20,300,1e5", "-w", "10,20", "-f", "csv")
    check(r.returncode == 0 and r.stderr.decode() == warning("300") + warning("100000"),
          "warnings once per yield: %r" % r.stderr)
    flags = [(row["yield_kt"], row["fusion_warning"]) for row in csv_rows(r.stdout)]
    check(flags == [(y, f) for y, f in [("300.0", "true"), ("20.0", "false"), ("300.0", "true"),
                                        ("1e+05", "true")] for _ in (0, 1)], "fusion_warning per row %r" % flags)
    for quiet in ("-q", "--quiet"):
        r = run(binary, quiet, "-y", "300", "-f", "json")
        check(r.returncode == 0 and r.stderr == b"" and json.loads(r.stdout)["fusion_warning"] is True,
              "%s: %r" % (quiet, r.stderr))
        r = run(binary, quiet, "-y", "300", "-w", "99")
        check(r.returncode == 2 and r.stderr.startswith(b"kestravo: --wind '99'"), "%s hid an error" % quiet)
    print("ok: the fusion warning once per yield, in every record, and --quiet silences it alone")


def test_every_figure_is_a_float(binary):
    def leaves(value):
        if isinstance(value, dict):
            for v in value.values():
                yield from leaves(v)
        elif isinstance(value, list):
            for v in value:
                yield from leaves(v)
        else:
            yield value
    for fmt in ("json", "jsonl"):
        r = run(binary, "-y", "20,1000,1", "-w", "15,30", "-f", fmt)
        objects = json.loads(r.stdout) if fmt == "json" else jsonl(r.stdout)
        kinds = {type(v).__name__ for o in objects for v in leaves(o)}
        check(kinds == {"float", "str", "bool"}, "%s leaves are %s" % (fmt, kinds))
    r = run(binary, "-y", "20,1000", "-f", "csv")
    for row in csv_rows(r.stdout):
        for name, cell in row.items():
            if name not in ("display_unit", "fusion_warning"):
                check("." in cell or "e" in cell, "csv %s %r is not written as a float" % (name, cell))
    print("ok: every JSON and CSV figure reads back as a float")


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: %s PATH_TO_kestravo" % sys.argv[0])
    binary = os.path.abspath(sys.argv[1])
    test_input_equals_single_reports(binary)
    test_grids_and_ranges(binary)
    test_ranges_judged_at_once(binary)
    test_fallout_keys(binary)
    test_bad_records(binary)
    test_endless_lines(binary)
    test_round_trips(binary)
    test_round_trips_of_the_fallout_options(binary)
    test_the_csv_header_is_the_command_lines_and_the_inputs(binary)
    test_warnings_and_quiet(binary)
    test_every_figure_is_a_float(binary)
    return report("batch", test_cli.FAILURES)


if __name__ == "__main__":
    sys.exit(main())
