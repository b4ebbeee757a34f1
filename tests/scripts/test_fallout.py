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
import re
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
    """The dose from ta on, counted from the arrival: the laws' part of it."""
    return 5 * r1 * (ta ** -0.2 - (0 if tb == math.inf else tb ** -0.2)) if tb > ta else 0.0


def stay(r1, arrived, start, end):
    """A stay's dose: 0 when it ends by the arrival, none wholly before 0.5 h,
    from 0.5 h (partial) when it starts before it; and where it is counted from."""
    ta = max(start, arrived)
    if end <= arrived:
        return 0.0, ta, False
    if end <= 0.5:
        return None, ta, False
    return dose(r1, max(ta, 0.5), end), max(ta, 0.5), ta < 0.5


def exit_time(r1, ta, budget):
    """The latest exit from ta (0.5 h at the earliest); none when the budget is never reached."""
    if r1 == 0:
        return None
    bracket = max(ta, 0.5) ** -0.2 - budget / (5 * r1)
    return None if bracket <= 0 else bracket ** -5


def reach(contour, theta):
    """How far the union of the contour's circle and ellipse reaches along the ray at theta."""
    length, width, gz = contour
    a, b = length / 2, width / 2
    c, s = math.cos(theta), math.sin(theta)
    ellipse = 2 * c / a / (c * c / (a * a) + s * s / (b * b)) if c > 0 else 0.0
    return max(gz / 2, ellipse)


def estimate(e, down, cross, factor):
    """The best estimate, worked out on its own: along the ray from ground
    zero, log rate against log distance between the outlines (each the union
    of its contour and those inside it) that bracket the point."""
    theta = math.atan2(cross, down) if (down, cross) != (0, 0) else 0.0
    rho = math.hypot(down, cross)
    inner = 0.0
    for i, contour in enumerate(e["contours"]):
        outline = max(inner, reach(contour, theta))
        if rho <= outline:
            if i == 0:
                return CONTOUR_RATES[0] * factor, "at_least"
            r0, r1 = CONTOUR_RATES[i - 1], CONTOUR_RATES[i]
            slope = math.log(r1 / r0) / math.log(outline / inner)
            return r0 * (rho / inner) ** slope * factor, "exact"
        inner = outline
    return CONTOUR_RATES[-1] * factor, "at_most"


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
    return [CONTOUR_RATES[i] * factor, CONTOUR_RATES[max(i - 1, 0)] * factor]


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
    stays = [stay(r, arrived, start, end) for r in r1s]
    return {
        "start": stays[0][1],
        "partial": stays[0][2],
        "rate": [rate_at(r, t, arrived) for r in r1s],
        "dose": [d for d, _, _ in stays],
        "exit": [exit_time(r, max(start, arrived), budget) for r in r1s],
    }


TIP_KEYS = ["tip_arrival_h", "tip_rate_at_time_r_per_hr", "tip_rate_at_time_sheltered_best_r_per_hr",
            "tip_rate_at_time_sheltered_worst_r_per_hr", "tip_stay_start_h", "tip_stay_dose_rad",
            "tip_stay_dose_partial", "tip_stay_dose_extrapolated", "tip_stay_dose_within_range_rad",
            "tip_stay_dose_sheltered_best_rad", "tip_stay_dose_sheltered_worst_rad", "tip_stay_limit_h",
            "tip_stay_limit_bound", "tip_stay_limit_extrapolated", "tip_stay_limit_sheltered_best_h",
            "tip_stay_limit_sheltered_worst_h", "tip_stay_limit_sheltered_extrapolated"]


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
            check(list(c)[5:] == TIP_KEYS, "%s: keys %s" % (where, list(c)))
            check(close(c["tip_arrival_h"], arrived), "%s: arrival %r, %r" % (where, c["tip_arrival_h"], arrived))
            check(close(c["tip_rate_at_time_r_per_hr"], want["rate"][0]), "%s: rate %r" % (where, c["tip_rate_at_time_r_per_hr"]))
            check(close(c["tip_stay_start_h"], want["start"]), "%s: start %r" % (where, c["tip_stay_start_h"]))
            check(close(c["tip_stay_dose_rad"], want["dose"][0]), "%s: dose %r %r" % (where, c["tip_stay_dose_rad"], want["dose"][0]))
            check(c["tip_stay_dose_partial"] is want["partial"], "%s: partial %r" % (where, c["tip_stay_dose_partial"]))
            check(close(c["tip_stay_limit_h"], want["exit"][0]), "%s: exit %r %r" % (where, c["tip_stay_limit_h"], want["exit"][0]))
            check(c["tip_stay_limit_bound"] == ("before" if max(1, arrived) < 0.5 else "exact"), "%s: bound" % where)
            got = [c["tip_stay_dose_sheltered_best_rad"], c["tip_stay_dose_sheltered_worst_rad"]]
            check(close_pair(got, sheltered["dose"]), "%s: sheltered dose %r" % (where, got))
            got = [c["tip_stay_limit_sheltered_best_h"], c["tip_stay_limit_sheltered_worst_h"]]
            check(close_pair(got, sheltered["exit"]), "%s: sheltered exit %r, %r" % (where, got, sheltered["exit"]))
            got = [c["tip_rate_at_time_sheltered_best_r_per_hr"], c["tip_rate_at_time_sheltered_worst_r_per_hr"]]
            check(close_pair(got, sheltered["rate"]), "%s: sheltered rate %r" % (where, got))
    # Before the fallout arrives the rate is null; an endless stay's end is
    # null; a budget never reached gives null.
    obj = json.loads(run(binary, "-y", "20", "-f", "json", "--time", "0.5", "--stay", "0,inf", "--dose-limit", "1e6").stdout)
    tips = obj["fallout_contours"]
    check(tips[0]["tip_rate_at_time_r_per_hr"] is not None and tips[7]["tip_rate_at_time_r_per_hr"] is None,
          "rates before the arrival: %r" % [t["tip_rate_at_time_r_per_hr"] for t in tips])
    check(obj["stay_end_h"] is None and all(t["tip_stay_limit_h"] is None for t in tips), "an endless stay and budget")
    check(close(tips[7]["tip_stay_dose_rad"], 5 * 1 * tips[7]["tip_arrival_h"] ** -0.2), "the dose from arrival on")
    # The first half hour: from 0.5 h and said so, none wholly before it,
    # 0 for a stay that ends before the fallout comes.
    for args, want in [(["--stay", "0,24"], lambda t: t["tip_stay_dose_partial"] and t["tip_stay_start_h"] == 0.5),
                       (["--stay", "0,0.5"], lambda t: t["tip_stay_dose_rad"] is None),
                       (["--stay", "0.1,0.5"], lambda t: t["tip_stay_dose_rad"] is None)]:
        tip = json.loads(run(binary, "-y", "20", "-f", "json", *args).stdout)["fallout_contours"][0]
        check(tip["tip_arrival_h"] < 0.5 and want(tip), "%s at the 3000 R/HR tip: %r" % (args, tip))
    tip = json.loads(run(binary, "-y", "20", "-f", "json", "--stay", "0,0.5").stdout)["fallout_contours"][7]
    check(tip["tip_stay_dose_rad"] == 0 and not tip["tip_stay_dose_partial"], "ends before the arrival: %r" % tip)
    # Past 5000 h: marked, with the part within the law's range.
    tip = json.loads(run(binary, "-y", "20", "-f", "json", "--stay", "4000,inf").stdout)["fallout_contours"][0]
    check(round(tip["tip_stay_dose_rad"]) == 2855 and round(tip["tip_stay_dose_within_range_rad"]) == 125
          and tip["tip_stay_dose_extrapolated"], "past 5000 h: %r" % tip)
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
                # A budget never reached is the law carried to the end of time.
                want = any(x is None or x > 5000 for x in exits)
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
    inner = b[0] == b[1]  # above the innermost contour: its rate is a bound
    check(close(p["band_low_r_per_hr"], b[0]) and close(p["band_high_r_per_hr"], b[1])
          and p["band_high_bound"] == ("at_least" if inner else "exact"),
          "%s: band %r %r, want %r" % (where, p["band_low_r_per_hr"], p["band_high_r_per_hr"], b))
    best, bound = estimate(e, down, cross, FACTOR)
    check(close(p["estimate_r_per_hr"], best, 1e-9) and p["estimate_bound"] == bound,
          "%s: estimate %r %r, want %r %r" % (where, p["estimate_r_per_hr"], p["estimate_bound"], best, bound))
    check(b[0] <= best <= b[1], "%s: the estimate %r lies within the band %r" % (where, best, b))
    arrived = arrival(math.hypot(down, cross), e)
    check(close(p["arrival_h"], arrived), "%s: arrival %r" % (where, p["arrival_h"]))
    rates = {"": best, "_band_low": b[0], "_band_high": b[1], "_sheltered_best": best * LOW,
             "_sheltered_worst": best * HIGH, "_sheltered_band_low": b[0] * LOW, "_sheltered_band_high": b[1] * HIGH}
    for suffix, r1 in rates.items():
        want = expected_place([r1], arrived)
        for stem, unit, name in [("rate_at_time", "_r_per_hr", "rate"), ("stay_dose", "_rad", "dose"),
                                 ("stay_limit", "_h", "exit")]:
            key = stem + suffix + unit
            check(close(p[key], want[name][0]), "%s: %s %r, want %r" % (where, key, p[key], want[name][0]))
    # The open end's figures are bounds: higher rates, doses, earlier exits.
    open_end = {"exact": "exact", "at_least": "before", "at_most": "after"}[bound]
    check(p["rate_at_time_r_per_hr"] is None or p["rate_at_time_bound"] == bound, "%s: rate's bound" % where)
    check(p["stay_dose_bound"] == bound and p["stay_limit_bound"] == open_end,
          "%s: bounds %r" % (where, [p["rate_at_time_bound"], p["stay_dose_bound"], p["stay_limit_bound"]]))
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
    # So far out that the fallout comes after the laws' 5000 hours: the dose
    # of the law carried past its range, marked, none of it within the range.
    p = json.loads(run(binary, "-y", "20", "-f", "json", "--point", "100000", "--stay", "0,inf").stdout)["point"]
    check(p["arrival_h"] > 5000 and p["stay_dose_extrapolated"] and p["stay_dose_within_range_rad"] == 0
          and p["stay_dose_bound"] == "at_most", "past the laws' range: %r" % p)
    print("ok: a point's band, best estimate and figures in the plume's frame")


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


def page_of(binary, *args):
    """The fallout page of a command: what it writes after the report screens."""
    out = run(binary, *args).stdout.decode()
    return out[out.index("Fallout over time: "):]


def wide_lines(page):
    return [l for l in page.split("\n") if len(l) > 80]


# The cases of the page: the command, the words the page must hold, and the
# figures of the point in JSON.
M1 = ["-y", "1000", "-w", "20", "--point", "1,0"]
TOWN = ["-y", "1000", "-w", "15", "--point-at", "40.1,-75.0", "--at", "40,-76"]
NEAR = ["-y", "20", "-w", "15", "--point", "1,0"]
FAR = ["-y", "20", "-w", "15", "--point", "100,0"]
PAGE_CASES = [
    ("inside the innermost contour", M1 + ["--time", "2", "--stay", "0,24", "--dose-limit", "50", "--shelter", "basement"],
     ["H+1 rate       above 3000 R/HR", "Inside the innermost contour the band has no upper rate", "above 1306 R/HR",
      "over 9286 rad, counted from 0.5 h", "leave before 0.507 h", "over 464-929 rad",
      "leave before 0.579-0.674 h"],
     {"estimate_bound": "at_least", "band_high_bound": "at_least", "stay_dose_bound": "at_least",
      "stay_dose_partial": True, "stay_limit_bound": "before", "arrival_h": 0.0},
     {"estimate_r_per_hr": 3000, "rate_at_time_r_per_hr": 1306, "stay_dose_rad": 9286, "stay_limit_h": 0.507,
      "stay_limit_sheltered_best_h": 0.674, "stay_limit_sheltered_worst_h": 0.579}),
    ("off the axis, a town on the map", TOWN + ["--time", "3", "--stay", "1,inf", "--dose-limit", "25", "--shelter", "basement"],
     ["100-300 R/HR", "rad, past 5000 h*", "21-126 rad", "Best estimate"],
     {"estimate_bound": "exact", "stay_dose_extrapolated": True, "stay_dose_partial": False},
     {"stay_dose_band_low_rad": 420, "stay_dose_band_high_rad": 1260, "stay_dose_sheltered_band_low_rad": 21.0,
      "stay_dose_sheltered_band_high_rad": 126}),
    ("on the axis", ["-y", "1000", "-w", "15", "--point", "100,0", "--time", "3"], ["Best estimate", "The point, 100 mi downwind on the axis"],
     {"estimate_bound": "exact"}, {}),
    ("a stay wholly before 0.5 h", NEAR + ["--stay", "0.1,0.5"], ["none, not covered before H+0.5"],
     {"stay_dose_rad": None, "stay_dose_partial": False}, {}),
    ("a stay across 0.5 h", NEAR + ["--stay", "0,24"], ["counted from 0.5 h"], {"stay_dose_partial": True, "stay_start_h": 0.5}, {}),
    ("a stay wholly after 0.5 h", NEAR + ["--stay", "1,24"], ["Dose 1-24 h"], {"stay_dose_partial": False, "stay_start_h": 1}, {}),
    ("a stay that ends before the arrival", FAR + ["--stay", "0,1"], ["Dose 0-1 h  0 rad          0 rad"],
     {"stay_dose_rad": 0, "stay_dose_partial": False}, {}),
    ("past 5000 h", FAR + ["--stay", "4000,inf"], ["past 5000 h*", "* later than 5000 h"],
     {"stay_dose_extrapolated": True}, {}),
    ("every shelter end", FAR + ["--stay", "0,inf", "--dose-limit", "1", "--shelter", "frame-house"],
     ["In frame-house", "Shelter ranges run low-high by value"], {}, {}),
    ("a budget never reached", FAR + ["--dose-limit", "10000"], ["no limit"],
     {"stay_limit_h": None, "stay_limit_bound": "exact", "stay_limit_extrapolated": True}, {}),
    ("--stay-for", FAR + ["--stay-for", "8", "--dose-limit", "10"], ["Entry for 8 h"], {"entry_bound": "exact"}, {}),
    ("--rate-below", FAR + ["--rate-below", "1"], ["Below 1 R/HR"], {"rate_below_bound": "exact"}, {}),
]


def test_text_page(binary):
    plain = run(binary, "-y", "20").stdout.decode()
    r = run(binary, "-y", "20", "--point", "30,1", *OPTIONS)
    out = r.stdout.decode()
    check(r.returncode == 0 and out.startswith(plain), "the three report screens come first, unchanged")
    page = out[len(plain):]
    check(page.endswith("\n\f\n"), "the page ends with a form feed line, as the screens' pages do")
    lines = page.split("\n")
    check(lines[0] == "Fallout over time: 20 kilotons, windspeed 15 mph", "title %r" % lines[0])
    check(page.index("The point,") < page.index("At each contour's downwind tip"), "the point comes first")
    sources = " ".join(lines[lines.index(next(l for l in lines if l.startswith("Sources:"))):])
    for part in ("§9.91", "9.147.1", "9.150.1", "§9.152", "Table 9.120", "overall planning (§9.101)",
                 "-0.9 to -2.0 (§9.151)", "only a dose-rate meter tells the real rate", "not a law"):
        check(part in sources, "the sources name %r: %r" % (part, sources))
    check(run(binary, "-y", "20", "-w", "15").stdout.decode() == plain, "no page without the options")
    # The tips' table: a row a contour, the ground it covers to three digits.
    head = next(k for k, l in enumerate(lines) if l.startswith("Contour "))
    end = lines[head].index(" Area") + len(" Area")  # the columns are right-aligned
    e = make_fixtures.effects(20, 15)
    for line, rate, figures in zip(lines[head + 2:head + 2 + len(CONTOUR_RATES)], CONTOUR_RATES, e["contours"]):
        check(line.startswith("%d R/HR" % rate), "the %d R/HR row %r" % (rate, line))
        area = float(line[:end].split()[-1])
        check(abs(area - maplib.plane_area(figures)) <= 0.005 * area, "%d R/HR area %r" % (rate, area))

    for what, args, words, exact, near in PAGE_CASES:
        page = page_of(binary, *args)
        for w in words:
            check(w in page, "%s: the page says %r:\n%s" % (what, w, page))
        check(not wide_lines(page), "%s: lines wider than 80: %r" % (what, wide_lines(page)))
        p = json.loads(run(binary, *args, "-f", "json").stdout)["point"]
        for k, v in exact.items():
            check(p.get(k, "missing") == v, "%s: %s is %r, want %r" % (what, k, p.get(k, "missing"), v))
        for k, v in near.items():
            got = p.get(k)
            check(got is not None and abs(got - v) <= 0.005 * abs(v) + 0.0005, "%s: %s is %r, want about %r" % (what, k, got, v))
    # The entry and the fall below a rate against the laws worked out here:
    # where the fallout is already within them when it comes, and where not.
    e = make_fixtures.effects(20, 15)
    for down, cross in [(100, 0), (12, 0.5)]:
        args = ["-y", "20", "--point", "%g,%g" % (down, cross), "--stay-for", "8", "--dose-limit", "10",
                "--rate-below", "1", "-f", "json"]
        p = json.loads(run(binary, *args).stdout)["point"]
        r1, first = p["estimate_r_per_hr"], max(arrival(math.hypot(down, cross), e), 0.5)
        entry = p["entry_h"]
        if dose(r1, first, first + 8) <= 10:
            check(close(entry, first), "%g,%g: the entry at the arrival %r" % (down, cross, entry))
        else:
            check(abs(dose(r1, entry, entry + 8) - 10) < 1e-6 and entry > first,
                  "%g,%g: the entry's stay receives the limit: %r" % (down, cross, entry))
        check(close(p["rate_below_h"], max(first, r1 ** (1 / 1.2)), 1e-9),
              "%g,%g: the rate falls below 1 R/HR at %r" % (down, cross, p["rate_below_h"]))
    # A sheltered entry is earlier at the best of the class, later at the worst.
    p = json.loads(run(binary, *FAR, "--stay-for", "8", "--dose-limit", "1", "--shelter", "frame-house", "-f", "json").stdout)["point"]
    check(p["entry_sheltered_best_h"] <= p["entry_sheltered_worst_h"] <= p["entry_h"], "sheltered entries %r" % p)

    # The model notes' worked example after §9.98, from the page itself.
    notes = open(os.path.join(os.path.dirname(os.path.dirname(HERE)), "doc", "model-notes.md"), encoding="utf-8").read()
    for miles, start, rate, week in [(100, 1.79, "1249", "3323"), (200, 5.12, "405", "738"), (300, 8.45, "238", "353")]:
        page = page_of(binary, "-y", "10000", "-w", "30", "--fission", "0.5", "--point", "%d,0" % miles,
                       "--stay", "%g,%g" % (start, start + 168))
        check(re.search(r"H\+1 rate +%s R/HR" % rate, page) and re.search(r"\d h +%s rad" % week, page)
              and "| %d mi | %s R/HR |" % (miles, rate) in notes and "| %s rad |" % week in notes,
              "the worked example at %d mi: %r" % (miles, page[:600]))
    # Every line within 80 columns over a random set of questions.
    import random
    rng = random.Random(27)
    shelters = ["basement", "frame-house", "vehicle", "underground-3ft", "40", "blockhouse-24in"]
    for _ in range(40):
        args = ["-y", "%g" % rng.choice([0.01, 1, 20, 500, 15000, 190000]), "-w", "%d" % rng.randint(8, 45),
                "--point", "%g,%g" % (rng.uniform(-5, 600), rng.uniform(-40, 40))]
        if rng.random() < 0.7:
            args += ["--time", "%g" % rng.choice([0.5, 2, 24, 4999])]
        if rng.random() < 0.7:
            a = rng.choice([0, 0.2, 1, 100, 4000])
            args += ["--stay", "%g,%s" % (a, rng.choice(["inf", "%g" % max(a + 0.6, rng.choice([0.5, 24, 5000]))]))]
        if rng.random() < 0.7:
            args += ["--dose-limit", "%g" % rng.choice([0.01, 1, 50, 1e5])]
            if rng.random() < 0.5:
                args += ["--stay-for", "%g" % rng.choice([0.1, 8, 1000])]
        if rng.random() < 0.5:
            args += ["--rate-below", "%g" % rng.choice([0.001, 1, 5000])]
        if rng.random() < 0.7:
            args += ["--shelter", rng.choice(shelters)]
        if rng.random() < 0.3:
            args += ["--fission", "0.5", "--terrain", "0.7"]
        page = page_of(binary, *args)
        check(not wide_lines(page), "%s: lines wider than 80: %r" % (args, wide_lines(page)))
    print("ok: the text page says each case in words, within 80 columns, its sources and caveats wrapped")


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
        report = json.loads(run(binary, *plain, "-f", "json").stdout)
        report_point = report["point"]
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
        # The report's point, each pair as two properties as the CSV names
        # them, after what it was computed for: the report's options (the
        # stay's start, which the point has too, as request_stay_start_h) and
        # its shelter, each with "shelter_" before its name.
        flat = {}

        def flatten(members, prefix=""):
            for k, v in members:
                flat.update({prefix + k + "_low": v[0], prefix + k + "_high": v[1]} if isinstance(v, list)
                            else {prefix + k: v})
        asked = ("fission_fraction", "terrain_factor", "time_h", "stay_start_h", "stay_end_h", "dose_limit_rad")
        flatten((("request_" + k if k in report_point else k, report[k]) for k in asked))
        flatten(report["shelter"].items(), "shelter_")
        flatten(report_point.items())
        check(len(marks) == 1 and marks[0]["properties"] == {"kind": "point", **flat},
              "%s: the point feature %r" % (where, marks))
        if marks:
            x, y = marks[0]["geometry"]["coordinates"]
            down, cross, miles = plume_frame(lat, lon, bearing, y, x)
            # (to the 6 decimals of the map's coordinates, 7e-5 mi)
            check(abs(down - report_point["downwind_miles"]) < 1e-4 and abs(cross - report_point["crosswind_miles"]) < 1e-4,
                  "%s: the point lies at %r" % (where, (down, cross)))
    print("ok: geojson isochrones lie at their radius on the sphere, cut at the antimeridian; the point is its figures")


def man_page_side(description):
    """Which end of its range the man page says a figure is: min, max or None."""
    if any(w in description for w in ("the low end", "the lower value", "the early end")):
        return "min"
    if any(w in description for w in ("the high end", "the higher value", "the late end")):
        return "max"
    return None


def test_sheltered_range_ends(binary):
    """Each sheltered band pair holds the end of the range by value that the
    man page says it holds: an exit at the band's low rate is the later one."""
    page = open(os.path.join(os.path.dirname(os.path.dirname(HERE)), "doc", "kestravo.1"), encoding="utf-8").read()
    described = dict(re.findall(r"^\.B (\w+)\n\([^)]*\) (.*)$", page, re.M))
    pairs = [(k, k.replace("_band_low", "_band_high")) for k in described if "_sheltered_band_low" in k]
    check(len(pairs) >= 5, "the man page describes the sheltered band pairs: %r" % pairs)
    for low, high in pairs:
        sides = man_page_side(described[low]), man_page_side(described.get(high, ""))
        check(None not in sides and sides[0] != sides[1], "%s and %s say their ends: %r" % (low, high, sides))
    cases = [  # a place within a band, sheltered, every figure asked for
        TOWN + ["--time", "3", "--stay", "1,inf", "--dose-limit", "25", "--shelter", "basement"],
        TOWN + ["--time", "6", "--stay", "4,48", "--dose-limit", "5", "--stay-for", "8", "--rate-below", "1",
                "--shelter", "frame-house"],
        ["-y", "20", "-w", "15", "--point", "12,0.5", "--time", "2", "--stay", "1,24", "--dose-limit", "10",
         "--stay-for", "8", "--rate-below", "1", "--shelter", "40"],
    ]
    for args in cases:
        p = json.loads(run(binary, *args, "-f", "json").stdout)["point"]
        for low, high in pairs:
            a, b = p.get(low), p.get(high)
            if a is None or b is None:
                continue
            least = a if man_page_side(described[low]) == "min" else b
            check(least == min(a, b), "%s: %s = %r and %s = %r against the man page's %r" %
                  (" ".join(args), low, a, high, b, described[low]))
    print("ok: each sheltered band pair holds the end of the range the man page says")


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
    test_sheltered_range_ends(binary)
    test_svg(binary)
    test_geojson(binary)
    return report("fallout", FAILURES)


if __name__ == "__main__":
    sys.exit(main())
