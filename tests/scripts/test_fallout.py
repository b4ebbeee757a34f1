"""Fallout over time, place and shelter on the command line, read back with
Python's json and csv readers and checked against the laws worked out here
on their own:

- at each contour's tip: arrival, the rate at a time, the dose over a stay,
  the latest exit within a budget, sheltered pairs;
- a point in the plume's frame and on the map: its band by the union of
  circle and ellipse, the axis estimate, the pairs from the band's ends;
- CSV carries the same figures under the flattened names;
- every bad value: status 2, nothing written, one line naming it;
- the text page "Fallout over time".

    python3 test_fallout.py PATH_TO_BUILT_kestravo
"""

import csv
import io
import json
import math
import os
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "screens", "fixtures"))
sys.path.insert(0, HERE)
import make_fixtures  # noqa: E402
from failures import missing_tool, report  # noqa: E402
from make_fixtures import CONTOUR_RATES, f32  # noqa: E402
import maplib  # noqa: E402

maplib.use_debian_python("geographiclib", "shapely")
FAILURES = []


def check(condition, message):
    if not condition:
        FAILURES.append(message)


def run(binary, *args):
    return subprocess.run([binary] + list(args), stdin=subprocess.DEVNULL, capture_output=True, timeout=30)


def close(got, want, rel=2e-6):
    """A written single against the figure worked out in double."""
    if want is None or got is None:
        return got is None and want is None
    return abs(got - want) <= rel * abs(want) + 1e-30


def close_pair(got, want):
    return isinstance(got, list) and len(got) == 2 and all(close(g, w) for g, w in zip(got, want))


# --- the laws, on their own -----------------------------------------------------

def arrival(miles, e):
    return max(0.0, (miles - e["radius"] / 5280) / e["v"])


def rate_at(r1, t, arrived):
    return None if r1 is None or t < arrived else r1 * t ** -1.2


def dose(r1, ta, tb):
    if r1 is None:
        return None
    return 5 * r1 * (ta ** -0.2 - (0 if tb == math.inf else tb ** -0.2)) if tb > ta else 0.0


def exit_time(r1, ta, budget):
    if r1 is None or r1 == 0:
        return None
    bracket = ta ** -0.2 - budget / (5 * r1)
    return None if bracket <= 0 else bracket ** -5


def holds(contour, down, cross):
    """The union of the circle of the GZ width and the ellipse from GZ to the tip."""
    length, width, gz = contour
    if down * down + cross * cross <= (gz / 2) ** 2:
        return True
    a, b = length / 2, width / 2
    return ((down - a) / a) ** 2 + (cross / b) ** 2 <= 1


def band(e, down, cross, factor):
    inside = [i for i, c in enumerate(e["contours"]) if holds(c, down, cross)]
    if not inside:
        return [0.0, CONTOUR_RATES[-1] * factor]
    i = inside[0]
    return [CONTOUR_RATES[i] * factor, None if i == 0 else CONTOUR_RATES[i - 1] * factor]


def axis_estimate(e, down, cross, factor):
    if cross != 0:
        return None
    tips = [c[0] for c in e["contours"]]
    for i in range(len(tips) - 1):
        if tips[i] <= down <= tips[i + 1]:
            slope = math.log(CONTOUR_RATES[i + 1] / CONTOUR_RATES[i]) / math.log(tips[i + 1] / tips[i])
            return CONTOUR_RATES[i] * (down / tips[i]) ** slope * factor
    return None


def plume_frame(gz_lat, gz_lon, bearing, lat, lon):
    """The geodesic distance on WGS84 and the angle from the downwind bearing."""
    miles, azimuth = maplib.geodesic(gz_lat, gz_lon, lat, lon)
    right = math.radians(azimuth - bearing)
    return miles * math.cos(right), miles * math.sin(right), miles


# --- the tests ------------------------------------------------------------------

OPTIONS = ["--time", "12", "--stay", "1,48", "--dose-limit", "20", "--fission", "0.5", "--terrain", "0.7",
           "--shelter", "basement"]
FACTOR = 0.5 * 0.7
LOW, HIGH = 0.05, 0.1


def expected_place(r1s, arrived, t=12, start=1, end=48, budget=20):
    ta = max(start, arrived, 0.5)
    return {
        "start": ta,
        "rate": [rate_at(r, t, arrived) for r in r1s],
        "dose": [dose(r, ta, end) for r in r1s],
        "exit": [exit_time(r, ta, budget) for r in r1s],
    }


def test_tips(binary):
    for yield_kt, wind in [(20, 15), (1000, 45)]:
        r = run(binary, "-y", str(yield_kt), "-w", str(wind), "-f", "json", *OPTIONS)
        check(r.returncode == 0, "tips %g: status %d %r" % (yield_kt, r.returncode, r.stderr))
        obj = json.loads(r.stdout)
        e = make_fixtures.effects(yield_kt, wind)
        top = {k: obj.get(k) for k in ("fission_fraction", "terrain_factor", "time_h", "stay_start_h",
                                       "stay_end_h", "dose_limit_rad")}
        check(top == {"fission_fraction": 0.5, "terrain_factor": 0.7, "time_h": 12, "stay_start_h": 1,
                      "stay_end_h": 48, "dose_limit_rad": 20}, "top-level figures %r" % top)
        check(obj.get("shelter") == {"name": "basement", "transmission": [0.05, 0.1]}, "shelter %r" % obj.get("shelter"))
        for c, (down, _, _), rate in zip(obj["fallout_contours"], e["contours"], CONTOUR_RATES):
            where = "%g kt, %d R/HR tip" % (yield_kt, rate)
            r1 = rate * FACTOR
            arrived = arrival(down, e)
            want = expected_place([r1, r1], arrived)
            sheltered = expected_place([r1 * LOW, r1 * HIGH], arrived)
            check(list(c)[5:] == ["tip_arrival_h", "tip_rate_at_time_r_per_hr", "tip_stay_start_h", "tip_stay_dose_rad",
                                  "tip_stay_limit_h", "tip_stay_limit_extrapolated", "tip_stay_dose_sheltered_rad",
                                  "tip_stay_limit_sheltered_h", "tip_stay_limit_sheltered_extrapolated"],
                  "%s: keys %s" % (where, list(c)))
            check(close(c["tip_arrival_h"], arrived), "%s: arrival %r, %r" % (where, c["tip_arrival_h"], arrived))
            check(close(c["tip_rate_at_time_r_per_hr"], want["rate"][0]), "%s: rate %r" % (where, c["tip_rate_at_time_r_per_hr"]))
            check(close(c["tip_stay_start_h"], want["start"]), "%s: start %r" % (where, c["tip_stay_start_h"]))
            check(close(c["tip_stay_dose_rad"], want["dose"][0]), "%s: dose %r %r" % (where, c["tip_stay_dose_rad"], want["dose"][0]))
            check(close(c["tip_stay_limit_h"], want["exit"][0]), "%s: exit %r %r" % (where, c["tip_stay_limit_h"], want["exit"][0]))
            check(close_pair(c["tip_stay_dose_sheltered_rad"], sheltered["dose"]), "%s: sheltered dose %r" % (where, c["tip_stay_dose_sheltered_rad"]))
            check(close_pair(c["tip_stay_limit_sheltered_h"], sheltered["exit"]),
                  "%s: sheltered exit %r, %r" % (where, c["tip_stay_limit_sheltered_h"], sheltered["exit"]))
    # Before the fallout arrives the rate is null; an endless stay's end is
    # null; a budget never reached gives null.
    obj = json.loads(run(binary, "-y", "20", "-f", "json", "--time", "0.5", "--stay", "0,inf", "--dose-limit", "1e6").stdout)
    tips = obj["fallout_contours"]
    check(tips[0]["tip_rate_at_time_r_per_hr"] is not None and tips[7]["tip_rate_at_time_r_per_hr"] is None,
          "rates before the arrival: %r" % [t["tip_rate_at_time_r_per_hr"] for t in tips])
    check(obj["stay_end_h"] is None and all(t["tip_stay_limit_h"] is None for t in tips), "an endless stay and budget")
    check(close(tips[7]["tip_stay_dose_rad"], 5 * 1 * tips[7]["tip_arrival_h"] ** -0.2), "the dose from arrival on")
    print("ok: each contour's tip has the arrival, rate, stay dose and exit the laws give, sheltered too")


def test_exits_past_the_laws_range(binary):
    # A budget reached only after 5000 hours is the decay law carried past
    # its range: the exit is given and marked, in JSON as in CSV; at the two
    # ends of a shelter's range one exit may be past it and the other not.
    e = make_fixtures.effects(20, 15)
    marks = set()
    for budget in (0.5, 2.8, 20, 100):
        args = ["-y", "20", "--dose-limit", str(budget), "--shelter", "basement"]
        obj = json.loads(run(binary, *args, "-f", "json").stdout)
        rows = list(csv.reader(io.StringIO(run(binary, *args, "-f", "csv").stdout.decode())))
        cells = dict(zip(rows[0], rows[1]))
        for c, (down, _, _), rate in zip(obj["fallout_contours"], e["contours"], CONTOUR_RATES):
            ta = max(arrival(down, e), 0.5)
            for key, r1s in (("tip_stay_limit", [rate]), ("tip_stay_limit_sheltered", [rate * LOW, rate * HIGH])):
                exits = [exit_time(r, ta, budget) for r in r1s]
                want = any(x is not None and x > 5000 for x in exits)
                got = c[key + "_extrapolated"]
                where = "budget %g R, %d R/HR tip, %s" % (budget, rate, key)
                check(got is want, "%s: marked %r, exits %r" % (where, got, exits))
                check(cells["%s_extrapolated_%d" % (key, rate)] == ("true" if want else "false"),
                      "%s: csv mark %r" % (where, cells["%s_extrapolated_%d" % (key, rate)]))
                marks.add(want)
    check(marks == {True, False}, "the cases hold exits both within and past 5000 h: %r" % marks)
    print("ok: an exit past the laws' 5000 hours is marked as extrapolated, in JSON and CSV")


POINT_CASES = [  # downwind, crosswind: what they show
    (30, 1, "off the axis"),
    (0.01, 0.02, "near ground zero, inside the 3000 R/HR circle"),
    (-1, 0, "upwind, inside the ground-zero circles"),
    (160, 0, "on the axis beyond the 1 R/HR tip"),
    (50, 0, "on the axis between the 30 and 10 R/HR tips"),
    (100, 6.5, "just inside the 1 R/HR ellipse only"),
    (100, 7, "just outside every contour"),
]


def check_point(where, p, e, down, cross):
    b = band(e, down, cross, FACTOR)
    check(close(p["band_low_r_per_hr"], b[0]) and close(p["band_high_r_per_hr"], b[1]),
          "%s: band %r %r, want %r" % (where, p["band_low_r_per_hr"], p["band_high_r_per_hr"], b))
    want_axis = axis_estimate(e, down, cross, FACTOR)
    check(close(p["axis_estimate_r_per_hr"], want_axis), "%s: axis %r, %r" % (where, p["axis_estimate_r_per_hr"], want_axis))
    arrived = arrival(math.hypot(down, cross), e)
    check(close(p["arrival_h"], arrived), "%s: arrival %r" % (where, p["arrival_h"]))
    want = expected_place(b, arrived)
    sheltered = expected_place([b[0] * LOW, None if b[1] is None else b[1] * HIGH], arrived)
    for key, figures, name in [("rate_at_time_r_per_hr", want, "rate"), ("stay_dose_rad", want, "dose"),
                               ("stay_limit_h", want, "exit"), ("rate_at_time_sheltered_r_per_hr", sheltered, "rate"),
                               ("stay_dose_sheltered_rad", sheltered, "dose"), ("stay_limit_sheltered_h", sheltered, "exit")]:
        check(close_pair(p[key], figures[name]), "%s: %s %r, want %r" % (where, key, p[key], figures[name]))
    return b


def test_point_in_the_plume_frame(binary):
    e = make_fixtures.effects(20, 15)
    bands = set()
    for down, cross, what in POINT_CASES:
        r = run(binary, "-y", "20", "-f", "json", "--point", "%g,%g" % (down, cross), *OPTIONS)
        p = json.loads(r.stdout)["point"]
        check([p["downwind_miles"], p["crosswind_miles"]] == [down, cross], "%s: the point %r" % (what, p))
        check(close(p["distance_miles"], math.hypot(down, cross)), "%s: distance" % what)
        bands.add(tuple(check_point(what, p, e, down, cross)))
    check(len(bands) >= 5, "the cases cover different bands: %r" % bands)
    # So far out that the fallout would come after the laws' 5000 hours: no
    # dose rather than a dose of 0.
    p = json.loads(run(binary, "-y", "20", "-f", "json", "--point", "100000", "--stay", "0,inf").stdout)["point"]
    check(p["arrival_h"] > 5000 and p["stay_dose_rad"] == [None, None], "past the laws' range: %r" % p)
    print("ok: a point's band, axis estimate and pairs in the plume's frame")


def test_point_on_the_map(binary):
    gz_lat, gz_lon, bearing = 30.0, -140.0, 60.0
    e = make_fixtures.effects(20, 15)
    cases = [  # lat, lon: what
        (30.0, -140.0, "ground zero itself"),
        (30.001, -139.999, "near ground zero"),
        (30.2, -139.6, "off the axis, downwind"),
        (31.2, -137.0, "past the 1 R/HR tip"),
        (29.0, -141.0, "upwind, outside"),
    ]
    for lat, lon, what in cases:
        r = run(binary, "-y", "20", "-f", "json", "--at", "%g,%g" % (gz_lat, gz_lon), "--bearing", "%g" % bearing,
                "--point-at", "%g,%g" % (lat, lon), *OPTIONS)
        check(r.returncode == 0, "%s: status %d %r" % (what, r.returncode, r.stderr))
        p = json.loads(r.stdout)["point"]
        down, cross, miles = plume_frame(gz_lat, gz_lon, bearing, lat, lon)
        check(p["lat"] == lat and p["lon"] == lon, "%s: lat/lon %r" % (what, p))
        check(abs(p["downwind_miles"] - down) < 1e-4 and abs(p["crosswind_miles"] - cross) < 1e-4
              and abs(p["distance_miles"] - miles) < 1e-4,
              "%s: frame %r, want %r" % (what, p, (down, cross, miles)))
        check_point(what, p, e, p["downwind_miles"], p["crosswind_miles"])
    print("ok: a point on the map is placed by distance and angle from the bearing, and banded there")


def test_csv(binary):
    args = ["-y", "20,1000", "--point", "30,1", *OPTIONS]
    rows = list(csv.reader(io.StringIO(run(binary, *args, "-f", "csv").stdout.decode())))
    objs = json.loads(run(binary, *args, "-f", "json").stdout)
    check(len(rows) == 3, "csv rows %d" % len(rows))
    for row, obj in zip(rows[1:], objs):
        got = dict(zip(rows[0], row))
        flat = {}
        for k in ("fission_fraction", "terrain_factor", "time_h", "stay_start_h", "stay_end_h", "dose_limit_rad"):
            flat[k] = obj[k]
        flat["shelter_name"] = obj["shelter"]["name"]
        flat["shelter_transmission_low"], flat["shelter_transmission_high"] = obj["shelter"]["transmission"]
        for c in obj["fallout_contours"]:
            for k, v in c.items():
                if k.startswith("tip_"):
                    if isinstance(v, list):
                        flat["%s_low_%d" % (k, c["dose_rate_r_per_hr"])] = v[0]
                        flat["%s_high_%d" % (k, c["dose_rate_r_per_hr"])] = v[1]
                    else:
                        flat["%s_%d" % (k, c["dose_rate_r_per_hr"])] = v
        for k, v in obj["point"].items():
            if isinstance(v, list):
                flat["point_%s_low" % k], flat["point_%s_high" % k] = v
            else:
                flat["point_" + k] = v
        for k, v in flat.items():
            if k not in got:
                check(False, "csv: no column %s" % k)
            elif isinstance(v, bool):
                check(got[k] == ("true" if v else "false"), "csv %s %r, json %r" % (k, got[k], v))
            elif isinstance(v, str):
                check(got[k] == v, "csv %s %r, json %r" % (k, got[k], v))
            else:
                check((got[k] == "" and v is None) or (got[k] != "" and float(got[k]) == v),
                      "csv %s %r, json %r" % (k, got[k], v))
        # The caveats: a flag column each, true where the JSON names it.
        ids = {c["id"] for c in obj["kestravo"]["caveats"]}
        for k in rows[0]:
            if k.startswith("caveat_"):
                check(got[k] == ("true" if k[len("caveat_"):] in ids else "false"), "csv %s %r, json %s" % (k, got[k], ids))
        extra = [k for k in rows[0][rows[0].index("fission_fraction"):]
                 if k not in flat and k != "fusion_warning" and not k.startswith("caveat_")]
        check(not extra, "csv columns beyond the JSON's: %s" % extra)
    print("ok: csv flattens the same fallout figures")


REFUSED = [
    (["--time", "0.4"], "kestravo: --time '0.4': hours after the burst from 0.5 to 5000 wanted"),
    (["--stay", "3,1"], "kestravo: --stay '3,1': START,END hours wanted, 0 <= START < END, START up to 5000, END from 0.5 to 5000 or inf"),
    (["--dose-limit", "0"], "kestravo: --dose-limit '0': a dose in rad above 0 wanted"),
    (["--fission", "2"], "kestravo: --fission '2': a fraction above 0 and at most 1 wanted"),
    (["--terrain", "0"], "kestravo: --terrain '0': a fraction above 0 and at most 1 wanted"),
    (["--shelter", "0.9"], None),
    (["--point", "x"], "kestravo: --point 'x': DOWN[,CROSS] miles wanted, any numbers"),
    (["--point-at", "1,1"], "kestravo: --point-at needs ground zero: --at LAT,LON"),
    (["--at", "0,0", "--point-at", "1,999"],
     "kestravo: --point-at '1,999': LAT,LON wanted, latitude from -90 to 90, longitude from -180 to 180"),
]


def test_refusals(binary):
    for fmt in ("json", "text", "svg"):
        for args, line in REFUSED:
            r = run(binary, "-y", "20", "-f", fmt, *args)
            lines = r.stderr.decode().split("\n")
            check(r.returncode == 2 and r.stdout == b"", "%s %s: status %d, output %r" % (fmt, args, r.returncode, r.stdout[:60]))
            # A refused value: one line.
            check(len(lines) == 2 and lines[1] == "", "%s %s: stderr %r" % (fmt, args, r.stderr))
            if line:
                check(lines[0] == line, "%s %s: %r" % (fmt, args, lines[0]))
            else:
                check(lines[0].startswith("kestravo: --shelter '0.9': ") and "basement" in lines[0],
                      "%s %r" % (args, lines[0]))
    print("ok: every bad fallout value is refused before anything is written")


def g3(value):
    """A figure as the page writes it: three significant digits."""
    return "0" if value == 0 else ("%.0f" % value if abs(value) >= 1000 else "%.3g" % value)


def test_text_page(binary):
    plain = run(binary, "-y", "20").stdout.decode()
    r = run(binary, "-y", "20", "--point", "30,1", *OPTIONS)
    out = r.stdout.decode()
    check(r.returncode == 0 and out.startswith(plain), "the three report screens come first, unchanged")
    page = out[len(plain):]
    check(page.endswith("\n\f\n"), "the page ends with a form feed line, as the screens' pages do")
    lines = page.split("\n")
    check(lines[0] == "Fallout over time: 20 kilotons, windspeed 15 mph", "title %r" % lines[0])
    head = lines.index(next(l for l in lines if l.startswith("Place")))
    header, units = lines[head], lines[head + 1]
    names = ["Place", "H+1 rate", "Distance", "Area", "Arrival", "Rate at 12 h", "Stay from", "Stay dose", "Latest exit",
             "Sheltered rate", "Sheltered dose", "Sheltered exit"]
    check([c.strip() for c in header.split("  ") if c.strip()] == names, "columns %r" % header)
    check(units.split() == ["R/HR", "mi", "mi2", "h", "R/HR", "h", "rad", "h", "R/HR", "rad", "h"],
          "units %r" % units)
    body = lines[head + 2:head + 2 + len(CONTOUR_RATES) + 1]
    check([l.split("  ")[0].strip() for l in body] == ["%d R/HR tip" % r for r in CONTOUR_RATES] + ["Point 30,1"],
          "one line per contour and one for the point: %r" % body)
    ends = [header.index(n) + len(n) for n in names[1:]]

    def cells(line):
        """The figures of a line, by the columns' right edges (a rate has no blank)."""
        return [line[:ends[0]].split()[-1]] + [line[a:b].strip() for a, b in zip(ends[:-1], ends[1:])]

    # Right-aligned columns: every figure ends where its heading ends (the
    # tips have no sheltered rate).
    for line in [units] + body:
        for end, cell in zip(ends, cells(line)):
            check((end == len(line) or line[end] == " ") and (cell == "" or line[end - 1] != " "),
                  "column ending at %d in %r" % (end, line))
    e = make_fixtures.effects(20, 15)
    for line, rate, figures in zip(body, CONTOUR_RATES, e["contours"]):
        down = figures[0]
        r1 = rate * FACTOR
        arrived = arrival(down, e)
        want, sheltered = expected_place([r1, r1], arrived), expected_place([r1 * LOW, r1 * HIGH], arrived)
        exits = ["never" if x is None else g3(x) for x in sheltered["exit"]]
        # The ground covered, to the page's three digits.
        area = cells(line)[2]
        check(abs(float(area) - maplib.plane_area(figures)) <= 0.005 * float(area), "%d R/HR area %r" % (rate, area))
        check(cells(line)[:2] + cells(line)[3:] ==
              [g3(r1), g3(down), g3(arrived), g3(want["rate"][0]), g3(want["start"]), g3(want["dose"][0]),
               "never" if want["exit"][0] is None else g3(want["exit"][0]), "",
               "-".join(g3(d) for d in sheltered["dose"]), exits[0] if exits[0] == exits[1] else "-".join(exits)],
              "%d R/HR line %r" % (rate, cells(line)))
    sources = [l for l in lines if l.strip()][-1]
    for part in ("§9.91", "9.147.1", "9.150.1", "§9.152", "Table 9.120", "overall planning (§9.101)",
                 "-0.9 to -2.0 (§9.151)", "only a dose-rate meter tells the real rate"):
        check(part in sources, "the last line names %r: %r" % (part, sources))
    # Only the columns asked for; none without any fallout option.
    r = run(binary, "-y", "20", "--fission", "0.5")
    page = r.stdout.decode()[len(plain):]
    check("the fission fraction 0.5" in page and "\n3000 R/HR tip      1500" in page, "fission alone: %r" % page[:400])
    check(run(binary, "-y", "20", "-w", "15").stdout.decode() == plain, "no page without the options")
    print("ok: the text page has aligned columns, units, one line per place, its sources and the caveat")


SVG = "{http://www.w3.org/2000/svg}"
HOURS = [1, 2, 3, 6, 12, 24, 48]


def isochrone_hours(e):
    """The hours whose arc of the cloud's edge falls inside the 1 R/HR contour."""
    return [h for h in HOURS if e["radius"] / 5280 + e["v"] * h <= e["contours"][-1][0]]


def path_points(d):
    return [tuple(float(v) for v in pair.split(",")) for pair in d.replace("M", "").replace("L", "").split()
            if pair != "Z"]


def test_svg(binary):
    for yield_kt, wind, point in [(20, 15, (30, 1)), (10000, 30, (-5, -40)), (0.01, 8, (0, 0))]:
        where = "svg %g kt %g mph" % (yield_kt, wind)
        r = run(binary, "-y", "%g" % yield_kt, "-w", "%g" % wind, "-f", "svg", "--point", "%g,%g" % point)
        root = ElementTree.fromstring(r.stdout)
        e = make_fixtures.effects(yield_kt, wind)
        bar = next(l for l in root.iter(SVG + "line") if l.get("class") == "scale-bar" and l.get("data-unit") == "mi")
        ppm = (float(bar.get("x2")) - float(bar.get("x1"))) / float(bar.get("data-length"))
        gz = next(c for c in root.iter(SVG + "circle") if c.get("class") == "ground-zero")
        gx, gy = float(gz.get("cx")), float(gz.get("cy"))
        arcs = [p for p in root.iter(SVG + "path") if p.get("class") == "isochrone"]
        check([float(a.get("data-arrival-h")) for a in arcs] == isochrone_hours(e),
              "%s: isochrones at %r" % (where, [a.get("data-arrival-h") for a in arcs]))
        for a in arcs:
            miles = e["radius"] / 5280 + e["v"] * float(a.get("data-arrival-h"))
            pts = path_points(a.get("d"))
            off = max(abs(math.hypot(x - gx, y - gy) - miles * ppm) for x, y in pts)
            check(off < 0.02, "%s: %s h arc strays %.3f px from its radius" % (where, a.get("data-arrival-h"), off))
            # It ends on the 1 R/HR contour's edge, to the drawing's rounding.
            for x, y in (pts[0], pts[-1]):
                down, cross = (x - gx) / ppm, (y - gy) / ppm
                inside = holds(e["contours"][-1], down * 0.99, cross * 0.99)
                outside = not holds(e["contours"][-1], down * 1.01, cross * 1.01)
                check(inside and outside, "%s: %s h arc ends off the edge at %r" % (where, a.get("data-arrival-h"), (x, y)))
        marks = [c for c in root.iter(SVG + "circle") if c.get("class") == "point"]
        check(len(marks) == 1, "%s: %d points" % (where, len(marks)))
        if marks:
            m = marks[0]
            check(abs(float(m.get("cx")) - (gx + point[0] * ppm)) < 0.01 and
                  abs(float(m.get("cy")) - (gy + point[1] * ppm)) < 0.01,
                  "%s: the point at %r, %r" % (where, m.get("cx"), m.get("cy")))
        if not shutil.which("rsvg-convert"):
            missing_tool("rsvg-convert", FAILURES, "the drawings' rendering")
        else:
            with tempfile.TemporaryDirectory(prefix="kestravo-fallout-") as tmp:
                svg = os.path.join(tmp, "p.svg")
                open(svg, "wb").write(r.stdout)
                done = subprocess.run(["rsvg-convert", "-o", os.path.join(tmp, "p.png"), svg], capture_output=True)
                check(done.returncode == 0, "%s: rsvg-convert %r" % (where, done.stderr))
    check(not any(p.get("class") == "point" for p in ElementTree.fromstring(run(binary, "-y", "20", "-f", "svg").stdout).iter()),
          "no point without --point")
    print("ok: svg isochrones lie at the cloud's edge for their hours inside the 1 R/HR contour; the point is placed")


def test_geojson(binary):
    cases = [  # yield, wind, lat, lon, bearing, the point's options
        (20, 15, 30.0, -140.0, 60.0, ["--point-at", "30.2,-139.6"]),
        (2000, 45, 10.0, 179.99, 0.0, ["--point", "100,-10"]),  # northwards along the antimeridian
    ]
    for yield_kt, wind, lat, lon, bearing, point in cases:
        where = "geojson %g kt at %g,%g" % (yield_kt, lat, lon)
        args = ["-y", "%g" % yield_kt, "-w", "%g" % wind, "--at", "%g,%g" % (lat, lon), "--bearing", "%g" % bearing,
                *point, *OPTIONS]
        doc = json.loads(run(binary, *args, "-f", "geojson").stdout)
        # The JSON report's point: --at places only a --point-at.
        plain = args if point[0] == "--point-at" else ["-y", "%g" % yield_kt, "-w", "%g" % wind, *point, *OPTIONS]
        report_point = json.loads(run(binary, *plain, "-f", "json").stdout)["point"]
        e = make_fixtures.effects(yield_kt, wind)
        lines = [f for f in doc["features"] if f["geometry"]["type"] in ("LineString", "MultiLineString")]
        check([f["properties"]["arrival_h"] for f in lines] == isochrone_hours(e),
              "%s: isochrones %r" % (where, [f["properties"].get("arrival_h") for f in lines]))
        kinds = set()
        for f in lines:
            g = f["geometry"]
            kinds.add(g["type"])
            pieces = [g["coordinates"]] if g["type"] == "LineString" else g["coordinates"]
            miles = e["radius"] / 5280 + e["v"] * f["properties"]["arrival_h"]
            for piece in pieces:
                check(len(piece) >= 2, "%s: a piece of %d points" % (where, len(piece)))
                for x, y in piece:
                    check(-180 <= x <= 180, "%s: longitude %r" % (where, x))
                    if abs(x) != 180:
                        d = plume_frame(lat, lon, bearing, y, x)[2]
                        # The map's 6 decimals hold a position to 1e-6 degrees (0.1 m, 7e-5 mi).
                        check(abs(d - miles) < 1e-7 * miles + 1e-4, "%s: %g h at %.6f mi, not %.6f" % (where, f["properties"]["arrival_h"], d, miles))
            if g["type"] == "MultiLineString":
                check(all(abs(p[-1][0]) == 180 for p in pieces[:-1]) and all(abs(p[0][0]) == 180 for p in pieces[1:]),
                      "%s: pieces not cut at the antimeridian" % where)
        check(kinds == ({"MultiLineString"} if lon > 179 else {"LineString"}), "%s: %r" % (where, kinds))
        marks = [f for f in doc["features"] if f["geometry"]["type"] == "Point" and f["properties"].get("name") != "ground zero"]
        # The report's point, each pair as two properties as the CSV names them.
        flat = {}
        for k, v in report_point.items():
            flat.update({k + "_low": v[0], k + "_high": v[1]} if isinstance(v, list) else {k: v})
        check(len(marks) == 1 and marks[0]["properties"] == {"kind": "point", **flat},
              "%s: the point feature %r" % (where, marks))
        if marks:
            x, y = marks[0]["geometry"]["coordinates"]
            down, cross, miles = plume_frame(lat, lon, bearing, y, x)
            # (to the 6 decimals of the map's coordinates, 7e-5 mi)
            check(abs(down - report_point["downwind_miles"]) < 1e-4 and abs(cross - report_point["crosswind_miles"]) < 1e-4,
                  "%s: the point lies at %r" % (where, (down, cross)))
    print("ok: geojson isochrones lie at their radius on the sphere, cut at the antimeridian; the point is its figures")


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: %s PATH_TO_kestravo" % sys.argv[0])
    binary = os.path.abspath(sys.argv[1])
    test_tips(binary)
    test_exits_past_the_laws_range(binary)
    test_point_in_the_plume_frame(binary)
    test_point_on_the_map(binary)
    test_csv(binary)
    test_refusals(binary)
    test_text_page(binary)
    test_svg(binary)
    test_geojson(binary)
    return report("fallout", FAILURES)


if __name__ == "__main__":
    sys.exit(main())
