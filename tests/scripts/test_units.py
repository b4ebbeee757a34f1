"""--units metric and --dose-unit gy: every figure of json, jsonl and csv is
the US figure times the exact factor (1 mi = 1.609344 km, 1 ft = 0.3048 m,
1 R = 1 rad = 0.01 Gy), under the key that says the metric unit; single
figures stay the single nearest to that product, doubles agree to their
last digits; the maps (GeoJSON, KML) likewise, as python json and GDAL read
them. The text report writes a page of its own in place of the screens,
then the fallout page: every figure on them is the US one times its factor
to the three significant digits printed, every line within 80 columns.
--wind and a scenario file's columns are read in the units asked for: a
metric file gives the figures of its US twin times the factors. The
formats not converted yet are refused on one line with status 2, as is a
value out of range, named as given in its unit.

    python3 test_units.py PATH_TO_BUILT_kestravo
"""

import csv
import io
import json
import math
import os
import re
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import maplib  # noqa: E402

maplib.use_debian_python("osgeo")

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
    # the bounds of the windspeeds, a range of them, and 0 for the default
    (["-y", "20", "-w", "8,45,0,10:30:10", "--time", "2"],
     ["-y", "20", "-w", "12.874752,72.42048,0,16.09344:48.28032:16.09344", "--time", "2"]),
]

# A scenario file's columns in US units, and its metric twin.
US_FILE = ("id,yield_kt,windspeed_mph,point_downwind_miles,point_crosswind_miles,dose_limit_rad,"
           "stay_start_h,stay_end_h,shelter\n"
           "a,20,20,10,1,20,1,48,basement\n"
           "b,300,0,40,,8,0,inf,\n"
           "c,1000,45,,,,,,\n")
METRIC_FILE = ("id,yield_kt,windspeed_kmh,point_downwind_km,point_crosswind_km,dose_limit_gy,"
               "stay_start_h,stay_end_h,shelter\n"
               "a,20,32.18688,16.09344,1.609344,0.2,1,48,basement\n"
               "b,300,0,64.37376,,0.08,0,inf,\n"
               "c,1000,72.42048,,,,,,\n")

failures = []


def check(ok, message):
    if not ok:
        failures.append(message)
        print("FAIL: " + message)


def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def run(binary, args, stdin=b""):
    r = subprocess.run([binary, "-q"] + args, input=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                       timeout=60)
    return r


def csv_to_jsonl(text):
    """A CSV scenario file as JSON Lines, each value a number where it reads as one."""
    rows = list(csv.DictReader(io.StringIO(text)))
    out = []
    for row in rows:
        record = {}
        for k, v in row.items():
            if v == "":
                continue
            try:
                record[k] = float(v) if v != "inf" else v
            except ValueError:
                record[k] = v
        out.append(json.dumps(record))
    return ("\n".join(out) + "\n").encode()


def metric_key(key):
    """The metric key of a US key, and the factor of its figure."""
    found = UNIT.search(key)
    if not found:
        return key, 1.0
    unit, factor = FACTORS[found.group(1)]
    return key[:found.start()] + "_" + unit + key[found.end():], factor


def same(us, metric, factor, where):
    us, metric = (float(x) if isinstance(x, int) and not isinstance(x, bool) else x for x in (us, metric))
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


# What a KML feature's fields hold besides its figures.
KML_FIELDS = {"Name", "description", "timestamp", "begin", "end", "altitudeMode", "tessellate", "extrude",
              "visibility", "drawOrder", "icon"}


def gray_name(rate_r_per_hr):
    """A contour's name in grays: its H+1 rate in Gy/h, 1 R taken as 0.01 Gy."""
    return "%g Gy/h" % (rate_r_per_hr * 0.01)


def ogr_features(data, suffix):
    """Each feature as GDAL reads the file: its layer, fields and geometry."""
    from osgeo import ogr
    ogr.UseExceptions()
    with tempfile.NamedTemporaryFile(suffix=suffix) as f:
        f.write(data)
        f.flush()
        return [(layer.GetName(), {k: feature.GetField(k) for k in feature.keys()},
                 feature.GetGeometryRef().ExportToWkt())
                for layer in ogr.Open(f.name) for feature in layer]


def check_maps(binary):
    """GeoJSON and KML in metric units and grays: each figure the US one
    times its factor, as python json and GDAL read them, the same
    geometries, and the grays' approximation in the provenance."""
    place = ["--at", "51.5,-0.1", "--bearing", "60", "--time", "3", "--stay", "1,48"]
    us_args = ["-y", "300", "-w", "20", "--point", "30,2", "--dose-limit", "50"] + place
    metric_args = ["-y", "300", "-w", "32.18688", "--point", "%r,%r" % (30 * MILE, 2 * MILE),
                   "--dose-limit", "0.5", "--units", "metric", "--dose-unit", "gy"] + place
    outputs = {}
    for fmt in ("geojson", "kml"):
        a, b = run(binary, us_args + ["-f", fmt]), run(binary, metric_args + ["-f", fmt])
        check(a.returncode == 0 and b.returncode == 0, "%s: status %d, %d %r" % (
            fmt, a.returncode, b.returncode, b.stderr))
        outputs[fmt] = (a.stdout, b.stdout)
    us, metric = (json.loads(x) for x in outputs["geojson"])
    check(len(us["features"]) == len(metric["features"]) > 10, "geojson: %d features against %d" % (
        len(us["features"]), len(metric["features"])))
    for i, (u, m) in enumerate(zip(us["features"], metric["features"])):
        where = "geojson %s" % u["properties"].get("name", u["properties"]["kind"])
        props = u["properties"]
        if props["kind"] == "contour":
            # A contour is named by its rate in the dose unit asked for.
            check(m["properties"]["name"] == gray_name(props["dose_rate_r_per_hr"]),
                  "%s: named %r in grays" % (where, m["properties"]["name"]))
            props = dict(props, name=m["properties"]["name"])
        compare_json(props, m["properties"], where)
        check(u["geometry"] == m["geometry"], "%s: the geometry moves" % where)
    check(any("1 R is taken as 1 rad = 0.01 Gy" in s for s in metric["kestravo"]["sources"]),
          "geojson: the grays' approximation is not said")
    kinds = {f["properties"]["kind"] for f in metric["features"]}
    check(kinds == {"ground_zero", "contour", "isochrone", "point"}, "geojson: kinds %s" % kinds)
    for fmt, suffix in (("geojson", ".geojson"), ("kml", ".kml")):
        us_features, metric_features = (ogr_features(x, suffix) for x in outputs[fmt])
        check(len(us_features) == len(metric_features) > 10, "%s by GDAL: %d features against %d" % (
            fmt, len(us_features), len(metric_features)))
        for (layer, u, ugeom), (mlayer, m, mgeom) in zip(us_features, metric_features):
            where = "%s by GDAL: %s %s" % (fmt, layer, u.get("name") or u.get("Name"))
            check(ugeom == mgeom, "%s: the geometry moves" % where)
            for k, value in u.items():
                if value is None or k in KML_FIELDS:
                    continue
                if k == "name" and u.get("kind") == "contour":
                    check(m.get("name") == gray_name(u["dose_rate_r_per_hr"]), "%s: named %r in grays" % (
                        where, m.get("name")))
                    continue
                mk, factor = metric_key(k)
                check(mk in m, "%s: no %s" % (where, mk))
                if mk in m:
                    same(number(str(value)), number(str(m[mk])), factor, "%s.%s" % (where, mk))
    kml = outputs["kml"][1].decode()
    check("1 R is taken as 1 rad = 0.01 Gy" in kml and " mph" not in kml and " miles " not in kml,
          "kml: the descriptions are not in metric units and grays")


# ---------------------------------------------------------------------------
# The text report in metric units and grays: its own page of the screens'
# figures, then the fallout page, each figure the US one (from -f json)
# times its factor to the page's three significant digits.

COLUMNS = 80

# The text report's cases, each (US arguments, the metric ones): 1 kt, 20 kt,
# 1 Mt and 20 Mt; winds given in km/h; without and with the fallout options.
TEXT_CASES = [
    (["-y", "1"], ["-y", "1"]),
    (["-y", "20", "-w", "20"], ["-y", "20", "-w", "32.18688"]),
    (["-y", "1000", "-w", "45"], ["-y", "1000", "-w", "72.42048"]),
    (["-y", "20000", "-w", "8"], ["-y", "20000", "-w", "12.874752"]),
    (["-y", "20", "--point", "30,1", "--time", "2", "--stay", "1,48", "--dose-limit", "100",
      "--shelter", "basement"],
     ["-y", "20", "--point", "%r,%r" % (30 * MILE, 1 * MILE), "--time", "2", "--stay", "1,48",
      "--dose-limit", "1", "--shelter", "basement"]),
    (["-y", "1", "-w", "30", "--point", "2,-0.5", "--stay", "0.2,0.6", "--dose-limit", "5",
      "--stay-for", "4", "--rate-below", "1", "--fission", "0.5"],
     ["-y", "1", "-w", "48.28032", "--point", "%r,%r" % (2 * MILE, -0.5 * MILE), "--stay", "0.2,0.6",
      "--dose-limit", "0.05", "--stay-for", "4", "--rate-below", "1", "--fission", "0.5"]),
    (["-y", "1000", "--point", "200", "--time", "12", "--stay", "24,inf", "--dose-limit", "50",
      "--shelter", "frame-house", "--terrain", "0.7"],
     ["-y", "1000", "--point", "%r" % (200 * MILE), "--time", "12", "--stay", "24,inf",
      "--dose-limit", "0.5", "--shelter", "frame-house", "--terrain", "0.7"]),
    (["-y", "20000", "-w", "40", "--point", "5,3", "--time", "1", "--stay", "1,2", "--dose-limit", "400",
      "--stay-for", "8", "--rate-below", "10", "--shelter", "10"],
     ["-y", "20000", "-w", "64.37376", "--point", "%r,%r" % (5 * MILE, 3 * MILE), "--time", "1",
      "--stay", "1,2", "--dose-limit", "4", "--stay-for", "8", "--rate-below", "10", "--shelter", "10"]),
]

# The units asked for, and what they do to a length, a height, a speed, an
# area, a rate and a dose: (factor, unit as the page writes it).
TEXT_UNITS = {
    "metric": (["--units", "metric"], {"miles": (MILE, "km"), "ft": (0.3048, "m"), "mph": (MILE, "km/h"),
                                       "mi2": (MILE * MILE, "km2"), "r_per_hr": (1, "R/HR"),
                                       "rad": (1, "rad")}),
    "gy": (["--dose-unit", "gy"], {"miles": (1, "mi"), "ft": (1, "ft"), "mph": (1, "mph"), "mi2": (1, "mi2"),
                                   "r_per_hr": (0.01, "Gy/h"), "rad": (0.01, "Gy")}),
    "both": (["--units", "metric", "--dose-unit", "gy"],
             {"miles": (MILE, "km"), "ft": (0.3048, "m"), "mph": (MILE, "km/h"), "mi2": (MILE * MILE, "km2"),
              "r_per_hr": (0.01, "Gy/h"), "rad": (0.01, "Gy")}),
}

# The other parameters' names on the page, and their US keys.
OTHER_PARAMETERS = {
    "Fireball radius": "fireball_radius_ft",
    "Height of burst above which local fallout is unlikely": "no_local_fallout_height_ft",
    "Fireball radius when the shock front breaks away, air burst": "breakaway_radius_air_ft",
    "Fireball radius when the shock front breaks away, surface burst": "breakaway_radius_surface_ft",
    "Distance to 1 psi overpressure (moderate structural damage)": "one_psi_miles",
    "Distance to second-degree burns to exposed skin": "second_degree_burn_miles",
    "Height at which the cloud top will stabilize": "cloud_top_ft",
    "Height of the cloud bottom": "cloud_bottom_ft",
    "Radius of the cloud": "cloud_radius_ft",
    "Windspeed at one mile": "wind_at_one_mile_mph",
    "Crater of a contact burst, across": "crater_diameter_ft",
    "Crater of a contact burst, deep": "crater_depth_ft",
    "Depth below which an underground burst should not vent gases": "containment_depth_ft",
    "Distance at which casualties would be expected in the open": "casualty_radius_miles",
}

# A tip table's headings, by their start, and the stems of their keys.
TIP_COLUMNS = [("Tip", "downwind", "miles"), ("Area", "area", "mi2"), ("Arrival", "tip_arrival", "h"),
               ("Rate at", "tip_rate_at_time", "r_per_hr"), ("Dose", "tip_stay_dose", "rad"),
               ("Latest exit", "tip_stay_limit", "h"), ("Entry for", "tip_entry", "h"),
               ("Below", "tip_rate_below", "h")]

NUMBER = re.compile(r"\d+(?:\.\d+)?(?:e[-+]\d+)?")


def unit_of(key):
    """The unit a US key ends with, or 'h'; None for none."""
    found = UNIT.search(key)
    return found.group(1) if found else ("h" if key.endswith("_h") else None)


def printed_as(text, want, where):
    """The page's figure is `want` to three significant digits (whole from
    1000 on, the page's own rule): within half a unit of its last digit, and
    of the rounding of the single `want` was read from and of its product."""
    try:
        value = float(text)
    except ValueError:
        check(False, "%s: %r is not a number (%r wanted)" % (where, text, want))
        return
    a = abs(want)
    unit = 1.0 if a >= 1000 else 10.0 ** (math.floor(math.log10(a)) - 2) if a > 0 else 0
    check(abs(value - want) <= unit / 2 * (1 + 1e-6) + 2.0 ** -22 * a,
          "%s: %s printed for %r" % (where, text, want))


def pages_of(text):
    """The pages of one scenario's text report, each ended by a form feed."""
    return [p for p in text.split("\f\n") if p.strip()]


def block_after(lines, start):
    """The lines from `start` to the next empty line."""
    out = []
    for line in lines[start:]:
        if not line.strip():
            break
        out.append(line)
    return out


def check_widths(text, where):
    for n, line in enumerate(text.split("\n")):
        check(len(line) <= COLUMNS, "%s: line %d is %d columns: %r" % (where, n + 1, len(line), line))


def check_effects_page(page, us, units, where):
    """The effects page against the US record `us`."""
    factors = units[1]
    lines = page.split("\n")
    title = " ".join(block_after(lines, 0))
    speed_factor, speed_unit = factors["mph"]
    found = re.match(r"Effects of (\S+) (kilotons?|megatons?), windspeed (\S+) (\S+) \((.*)\)$", title)
    check(found is not None, "%s: title %r" % (where, title))
    if found:
        check(f32(float(found.group(3))) == f32(f32(us["windspeed_mph"]) * speed_factor)
              and found.group(4) == speed_unit, "%s: windspeed %s %s" % (where, found.group(3), found.group(4)))
        check(found.group(5) == ", ".join(factors[u][1] for u in ("miles", "ft", "mph", "mi2", "r_per_hr", "rad")),
              "%s: the units named %r" % (where, found.group(5)))
        check(float(found.group(1)) == us["display_yield"], "%s: yield %s" % (where, found.group(1)))
    # The prompt doses, their effects, the line of certain death after 3000 rad.
    at = next(i for i, line in enumerate(lines) if re.match(r"\s*Dose  Effect on healthy adults", line))
    table = block_after(lines, at)
    check(table[1].split() == [factors["rad"][1], factors["miles"][1]], "%s: prompt units %r" % (where, table[1]))
    rows = [re.match(r"\s*(\S+)  (.+?)\s{2,}(\S+)$", line) for line in table[2:]]
    doses = [r for r in rows if r]
    check(len(doses) == len(us["prompt_dose"]) == 12, "%s: %d prompt doses" % (where, len(doses)))
    check("Death is the inevitable outcome" in table[5] and not rows[3], "%s: the death line %r" % (where, table[5]))
    for r, want in zip(doses, us["prompt_dose"]):
        printed_as(r.group(1), want["dose_rad"] * factors["rad"][0], "%s: prompt dose" % where)
        printed_as(r.group(3), want["distance_miles"] * factors["miles"][0],
                   "%s: prompt dose %s" % (where, want["dose_rad"]))
    # The contours: H+1 rate, downwind, width, ground-zero width, area.
    at = next(i for i, line in enumerate(lines) if line.startswith("H+1 rate  Downwind"))
    table = block_after(lines, at)
    check(table[1].split() == [factors[u][1] for u in ("r_per_hr", "miles", "miles", "miles", "mi2")],
          "%s: contour units %r" % (where, table[1]))
    check(len(table) == 2 + 8 + 4 and len(us["fallout_contours"]) == 8, "%s: %d contour lines" % (where, len(table)))
    for line, c in zip(table[2:10], us["fallout_contours"]):
        cells = line.split()
        for cell, key in zip(cells, ("dose_rate_r_per_hr", "downwind_miles", "width_miles", "gz_width_miles",
                                     "area_mi2")):
            printed_as(cell, c[key] * factors[unit_of(key)][0], "%s: contour %s %s" % (
                where, c["dose_rate_r_per_hr"], key))
    # The other parameters, each with its unit.
    at = lines.index("Other parameters:")
    seen = set()
    for line in block_after(lines, at + 1):
        r = re.match(r"  (\S.*?)\s{2,}(\S+) (\S+)$", line)
        if not r:
            check(line.startswith("    "), "%s: %r" % (where, line))
            continue
        name = re.sub(r" \(1\.61 km\)$", "", r.group(1))
        key = OTHER_PARAMETERS.get(name)
        check(key is not None, "%s: unknown parameter %r" % (where, r.group(1)))
        if key is None:
            continue
        seen.add(key)
        factor, unit = factors[unit_of(key)]
        printed_as(r.group(2), us[key] * factor, "%s: %s" % (where, key))
        check(r.group(3) == unit, "%s: %s in %r, not %r" % (where, key, r.group(3), unit))
    check(seen == set(OTHER_PARAMETERS.values()), "%s: parameters missing: %s" % (
        where, set(OTHER_PARAMETERS.values()) - seen))
    # The sources and the caveats the JSON gives.
    flat = " ".join(page.split())
    for source in us["kestravo"]["sources"]:
        check(" ".join(source.split()) in flat, "%s: source %r not said" % (where, source[:40]))
    for caveat in us["kestravo"]["caveats"]:
        check(" ".join(caveat["text"].split()) in flat, "%s: caveat %s not said" % (where, caveat["id"]))
    check(("1 R is taken as 1 rad = 0.01 Gy" in flat) == (factors["rad"][0] != 1),
          "%s: the grays' approximation said or not said wrongly" % where)


def cell_numbers(cell):
    """The figures of a cell, its words left out."""
    return [float(x) for x in NUMBER.findall(cell.replace("> 1 year", "").replace("no limit", ""))]


def check_tip_tables(lines, us, factors, where):
    """Each figure of the tips' tables, outdoors and sheltered."""
    start = next(i for i, line in enumerate(lines) if line.startswith("At each contour's downwind tip"))
    contours = us["fallout_contours"]
    scale = us["fission_fraction"] * us["terrain_factor"]
    sheltered = False
    i = start + 1
    tables = 0
    while i < len(lines):
        line = lines[i]
        if line.startswith("In ") and line.endswith("low-high by value:"):
            sheltered = True
        if not line.startswith("Contour"):
            if line.startswith(("Sources:", "not yet", "* later", "+ counted", "< an exit", "- the stay",
                                "no bound")):
                break
            i += 1
            continue
        tables += 1
        headings = re.split(r"\s{2,}", line.strip())
        units = re.split(r"\s{2,}", lines[i + 1].strip())
        check(len(units) == len(headings) - 1, "%s: units %r under %r" % (where, units, headings))
        for n, row in enumerate(lines[i + 2:i + 10]):
            cells = re.split(r"\s{2,}", row.strip())
            check(len(cells) == len(headings), "%s: row %r" % (where, row))
            rate = contours[n]["dose_rate_r_per_hr"]
            printed_as(cell_numbers(cells[0])[0], rate * factors["r_per_hr"][0], "%s: contour name" % where)
            for heading, unit, cell in zip(headings[1:], units, cells[1:]):
                if heading == "H+1 rate":
                    check(unit == factors["r_per_hr"][1], "%s: %s in %s" % (where, heading, unit))
                    printed_as(cell, rate * scale * factors["r_per_hr"][0], "%s: %s" % (where, heading))
                    continue
                stem, us_unit = next((s, u) for h, s, u in TIP_COLUMNS if heading.startswith(h))
                factor, page_unit = factors.get(us_unit, (1, "h"))
                check(unit == page_unit, "%s: %s in %r, not %r" % (where, heading, unit, page_unit))
                key = stem + "_" + us_unit
                wants = [contours[n].get(key)] if not sheltered else [
                    contours[n].get(stem + "_sheltered_" + side + "_" + us_unit) for side in ("best", "worst")]
                numbers = cell_numbers(cell)
                if cell in ("not yet", "-"):
                    check(all(w is None for w in wants), "%s: %s %r for %r" % (where, heading, cell, wants))
                    continue
                # An exit or an entry past a year, or with no limit, is said in words.
                finite = sorted(w for w in wants if w is not None and (us_unit != "h" or w <= 8766))
                check((len(finite) < len(wants)) == ("no limit" in cell or "year" in cell),
                      "%s: %s %r for %r" % (where, heading, cell, wants))
                # A range of two that read the same is written once.
                check(len(numbers) == len(finite) or (len(numbers) == 1 and len(finite) == 2),
                      "%s: %s %r for %r" % (where, heading, cell, wants))
                for k, want in enumerate(finite):
                    printed_as(numbers[min(k, len(numbers) - 1)], want * factor,
                               "%s: contour %s %s" % (where, rate, heading))
        i += 10
    check(tables > 0, "%s: no tip table" % where)


def check_fallout_page(page, us, factors, where):
    lines = page.split("\n")
    speed_factor, speed_unit = factors["mph"]
    title = re.match(r"Fallout over time: .*, windspeed (\S+) (\S+)$", lines[0])
    check(title is not None and title.group(2) == speed_unit and f32(float(title.group(1))) == f32(
        f32(us["windspeed_mph"]) * speed_factor), "%s: title %r" % (where, lines[0]))
    flat = " ".join(page.split())
    if "dose_limit_rad" in us:
        limit = re.search(r"- dose limit (\S+) (\S+)", flat)
        check(limit and limit.group(2) == factors["rad"][1] and math.isclose(
            float(limit.group(1)), us["dose_limit_rad"] * factors["rad"][0], rel_tol=1e-9),
            "%s: dose limit %r" % (where, limit and limit.group(0)))
    point = us.get("point")
    if point:
        unit = factors["miles"][1]
        place = re.search(r"The point, (\S+) %s (?:up|down)wind(?: and (\S+) %s (?:left|right))?" % (unit, unit),
                          flat)
        check(place is not None, "%s: the point's place: %s" % (where, flat[:300]))
        if place:
            check(math.isclose(float(place.group(1)), abs(point["downwind_miles"]) * factors["miles"][0],
                               rel_tol=1e-9), "%s: point downwind %s" % (where, place.group(1)))
        h1 = next(line for line in lines if line.startswith("  H+1 rate"))
        printed_as(cell_numbers(h1)[1], point["estimate_r_per_hr"] * factors["r_per_hr"][0], "%s: point H+1" % where)
        check(factors["r_per_hr"][1] in h1, "%s: %r" % (where, h1))
        at = next(i for i, line in enumerate(lines) if line.startswith("  The dose rate there, "))
        check(lines[at] == "  The dose rate there, %s, after the burst:" % factors["r_per_hr"][1],
              "%s: %r" % (where, lines[at]))
        for line, hours in zip(lines[at + 2:at + 12], (1, 2, 3, 6, 12, 24, 48, 168, 336, 720)):
            cells = re.split(r"\s{2,}", line.strip())
            want = point["rate_at_%dh_r_per_hr" % hours]
            if want is None:
                check(cells[1] == "not yet", "%s: decay at %d h %r" % (where, hours, line))
            else:
                printed_as(cells[1], want * factors["r_per_hr"][0], "%s: decay at %d h" % (where, hours))
    check_tip_tables(lines, us, factors, where)
    check(("1 R is taken as 1 rad = 0.01 Gy" in flat) == (factors["rad"][0] != 1),
          "%s: the grays' approximation said or not said wrongly" % where)


def check_text_report(text, us, units, where):
    """One scenario's metric text report against its US record."""
    check_widths(text, where)
    check("═" not in text and "HIT ANY KEY" not in text, "%s: the screens are written" % where)
    pages = pages_of(text)
    want = 2 if any(k in us for k in ("time_h", "stay_start_h", "dose_limit_rad", "point")) else 1
    check(len(pages) == want, "%s: %d pages, %d wanted" % (where, len(pages), want))
    check_effects_page(pages[0], us, units, where)
    if len(pages) > 1:
        check_fallout_page(pages[1], us, units[1], where)


def random_scenarios(count, metric, grays):
    """JSON Lines in the columns of the units asked for: yields, winds and
    fallout options drawn over their ranges, each record with its id."""
    import random
    rng = random.Random(28)
    shelters = ["basement", "frame-house", "vehicle", "apartment-upper", "2", "40"]
    records = []
    for n in range(count):
        length = MILE if metric else 1
        r = {"id": "r%d" % n, "yield_kt": round(10 ** rng.uniform(-3, 5.29), 4),
             "windspeed_kmh" if metric else "windspeed_mph": round(rng.uniform(8.01, 44.99) * length, 3)}
        if rng.random() < 0.7:
            r["point_downwind_km" if metric else "point_downwind_miles"] = round(rng.uniform(-20, 2000) * length, 2)
            r["point_crosswind_km" if metric else "point_crosswind_miles"] = round(rng.uniform(-30, 30) * length, 2)
        if rng.random() < 0.5:
            r["time_h"] = round(10 ** rng.uniform(-0.3, 3.69), 2)
        if rng.random() < 0.5:
            start = round(rng.uniform(0, 100), 1)
            r["stay_start_h"], r["stay_end_h"] = start, ("inf" if rng.random() < 0.2 else start + 24)
        if rng.random() < 0.5:
            limit = round(10 ** rng.uniform(-3, 1), 3)
            r["dose_limit_gy" if grays else "dose_limit_rad"] = limit if grays else limit * 100
        if rng.random() < 0.4:
            r["shelter"] = rng.choice(shelters)
        if rng.random() < 0.3:
            r["fission_fraction"] = round(rng.uniform(0.05, 1), 2)
        records.append(json.dumps(r))
    return ("\n".join(records) + "\n").encode()


def check_text(binary):
    for us_args, metric_args in TEXT_CASES:
        a = run(binary, us_args + ["-f", "json"])
        check(a.returncode == 0, "%s: status %d %r" % (us_args, a.returncode, a.stderr))
        if a.returncode:
            continue
        us = json.loads(a.stdout)
        for name, units in TEXT_UNITS.items():
            args = (metric_args if "--units" in units[0] else us_args) if name != "gy" else us_args
            if name == "both" or name == "metric":
                args = metric_args
            if "--dose-unit" in units[0] and "--dose-limit" in args:
                # the dose limit is given in Gy with grays, in rad without
                i = args.index("--dose-limit") + 1
                rad = float(us_args[us_args.index("--dose-limit") + 1])
                args = args[:i] + ["%r" % (rad * 0.01)] + args[i + 1:]
            elif "--dose-limit" in args:
                i = args.index("--dose-limit") + 1
                args = args[:i] + [us_args[us_args.index("--dose-limit") + 1]] + args[i + 1:]
            if "--dose-unit" in units[0] and "--rate-below" in args:
                # and the rate to fall below in Gy/h
                i = args.index("--rate-below") + 1
                rate = float(us_args[us_args.index("--rate-below") + 1])
                args = args[:i] + ["%r" % (rate * 0.01)] + args[i + 1:]
            b = run(binary, args + units[0])
            where = "text %s %s" % (name, " ".join(us_args))
            check(b.returncode == 0 and b.stderr == b"", "%s: status %d %r" % (where, b.returncode, b.stderr))
            check_text_report(b.stdout.decode(), us, units, where)
    # The fusion warning goes to stderr as the screens' report gives it.
    r = subprocess.run([binary, "-y", "20000", "--units", "metric"], stdout=subprocess.PIPE,
                       stderr=subprocess.PIPE, timeout=60)
    check(r.returncode == 0 and r.stderr.decode().splitlines() == [
        "kestravo: warning: 20000 kilotons: WEAPON MUST HAVE A FUSION COMPONENT FALLOUT WILL BE SEVERELY "
        "OVERESTIMATED"], "fusion warning: %r" % r.stderr)
    # A metric scenario file writes metric pages, each record's after its id,
    # against its US twin's figures.
    both = TEXT_UNITS["both"]
    us_records = run(binary, ["-i", "-", "-f", "jsonl"], US_FILE.encode())
    text = run(binary, ["-i", "-"] + both[0], METRIC_FILE.encode())
    check(us_records.returncode == 0 and text.returncode == 0, "text file: status %d %r" % (
        text.returncode, text.stderr))
    reports = re.split(r"^id: ", text.stdout.decode(), flags=re.M)[1:]
    records = [json.loads(line) for line in us_records.stdout.splitlines()]
    check(len(reports) == len(records) == 3, "text file: %d reports" % len(reports))
    for report, us in zip(reports, records):
        rid, _, body = report.partition("\n")
        check(rid == us["id"], "text file: id %r against %r" % (rid, us["id"]))
        check_text_report(body, us, both, "text file " + rid)
    # Many scenarios drawn at random: every line within the page, in each units.
    for name, units in TEXT_UNITS.items():
        r = run(binary, ["-i", "-"] + units[0],
                random_scenarios(150, "--units" in units[0], "--dose-unit" in units[0]))
        check(r.returncode == 0 and r.stdout.count(b"\nid: ") == 149, "random %s: status %d %r" % (
            name, r.returncode, r.stderr[:300]))
        check_widths(r.stdout.decode(), "random %s" % name)


def main():
    binary = sys.argv[1]
    check_text(binary)
    check_maps(binary)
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
            sources = (metric[0] if isinstance(metric, list) else metric)["kestravo"]["sources"]
            check(any("1 R is taken as 1 rad = 0.01 Gy" in s for s in sources),
                  "%s: the grays' approximation is not said: %s" % (fmt, sources))
        a, b = run(binary, us_args + ["-f", "csv"]), run(binary, metric_args + ["-f", "csv"])
        rows_us = list(csv.reader(io.StringIO(a.stdout.decode())))
        rows_metric = list(csv.reader(io.StringIO(b.stdout.decode())))
        names = [metric_key(k) for k in rows_us[0]]
        check([k for k, _ in names] == rows_metric[0], "csv %s: header %s" % (us_args, rows_metric[0]))
        for (name, factor), u, m in zip(names, rows_us[1], rows_metric[1]):
            same(number(u), number(m), factor, "csv %s %s" % (" ".join(us_args), name))
    # A metric scenario file, as CSV and as JSON Lines, gives its US twin's
    # figures times the factors, the id carried.
    metric_units = ["--units", "metric", "--dose-unit", "gy"]
    for name, us_in, metric_in in (("csv", US_FILE.encode(), METRIC_FILE.encode()),
                                   ("jsonl", csv_to_jsonl(US_FILE), csv_to_jsonl(METRIC_FILE))):
        a = run(binary, ["-i", "-", "-f", "jsonl"], us_in)
        b = run(binary, ["-i", "-", "-f", "jsonl"] + metric_units, metric_in)
        check(a.returncode == 0 and b.returncode == 0, "%s file: status %d, %d %r %r" % (
            name, a.returncode, b.returncode, a.stderr, b.stderr))
        us_lines, metric_lines = a.stdout.splitlines(), b.stdout.splitlines()
        check(len(us_lines) == 3 and len(metric_lines) == 3, "%s file: %d and %d records" % (
            name, len(us_lines), len(metric_lines)))
        for u, m in zip(us_lines, metric_lines):
            us, metric = json.loads(u), json.loads(m)
            check(metric.get("id") == us.get("id"), "%s file: id %r" % (name, metric.get("id")))
            compare_json(us, metric, "%s file %s" % (name, us.get("id")))
        # the metric output, read back in metric, gives the same, its open
        # stay (an end written as null) too
        every = b"\n".join(metric_lines) + b"\n"
        back = run(binary, ["-i", "-", "-f", "jsonl"] + metric_units, every)
        check(back.returncode == 0 and back.stdout == every, "%s file: metric output read back: %r" % (
            name, back.stderr))
    # A value out of range is named as given, in its unit, on one line.
    for args, stdin, want in (
            (["-y", "20", "-w", "72.5", "-f", "json"], b"",
             "kestravo: --wind '72.5': too high; the windspeed must be 12.874752 to 72.42048 km/h"),
            (["-y", "20", "-w", "10:20:5", "-f", "csv"], b"", "kestravo: --wind '10:20:5': its item 1 (10) is too low; the windspeed must be 12.874752"),
            (["-i", "-", "-f", "csv"], b"yield_kt,windspeed_kmh\n20,12.8\n",
             "kestravo: <stdin>:2: windspeed_kmh '12.8': too low; the windspeed must be 12.874752 to 72.42048 km/h"),
            (["-i", "-", "-f", "csv"], b'{"yield_kt":20,"windspeed_kmh":100}\n',
             "kestravo: <stdin>:1: windspeed_kmh '100': too high; the windspeed must be 12.874752"),
            # a column is judged in its own unit, whatever --units says
            (["-i", "-", "-f", "csv"], b"yield_kt,windspeed_mph\n20,50\n",
             "kestravo: <stdin>:2: windspeed_mph '50': too high; the windspeed must be 8 to 45 mph"),
            (["-i", "-", "-f", "csv"], b"yield_kt,dose_limit_rad\n20,0\n",
             "kestravo: <stdin>:2: dose_limit_rad '0': a dose in rad above 0 wanted")):
        r = run(binary, args + metric_units, stdin)
        lines = r.stderr.decode().splitlines()
        check(r.returncode != 0 and len(lines) == 1 and lines[0].startswith(want),
              "%s %r: status %d, %r" % (args, stdin, r.returncode, r.stderr))
    # Each column carries its unit: a US one is read in miles, mph and rad
    # under --units metric, a metric one in km, km/h and Gy without it, each
    # converted once into the laws' units.
    for args, stdin, key, want in (
            (metric_units, b"yield_kt,windspeed_mph,point_downwind_miles,dose_limit_rad\n20,20,10,50\n",
             "windspeed_kmh", 32.18688),
            ([], b"yield_kt,windspeed_kmh,point_downwind_km,dose_limit_gy\n20,32.18688,16.09344,0.5\n",
             "windspeed_mph", 20.0)):
        r = run(binary, ["-i", "-", "-f", "json"] + args, stdin)
        check(r.returncode == 0, "a column in its own unit: %r" % r.stderr)
        if r.returncode == 0:
            record = json.loads(r.stdout)[0]
            point = record["point"]
            down = point.get("downwind_km", point.get("downwind_miles"))
            limit = record.get("dose_limit_gy", record.get("dose_limit_rad"))
            check(record.get(key) == want and abs(down - 16.09344 if "downwind_km" in point else down - 10) < 1e-12
                  and abs(limit - (0.5 if "dose_limit_gy" in record else 50)) < 1e-12,
                  "a column in its own unit: %r %r %r" % (record.get(key), down, limit))
    # A unit the program does not know is refused, on one line, with status 2.
    for args in (["-y", "20", "--units", "si", "-f", "json"], ["-y", "20", "--dose-unit", "sv", "-f", "json"],
                 ["-y", "20", "--units", "si", "-f", "svg"]):
        r = run(binary, args)
        lines = r.stderr.decode().splitlines()
        check(r.returncode == 2 and r.stdout == b"" and len(lines) == 2 and lines[0].startswith("kestravo: "),
              "%s: status %d, %r" % (args, r.returncode, r.stderr))
    # us and rad are today's reports, byte for byte.
    for fmt in ("json", "csv", "text"):
        plain = run(binary, ["-y", "20", "--stay", "1,2", "-f", fmt]).stdout
        check(run(binary, ["-y", "20", "--stay", "1,2", "--units", "us", "--dose-unit", "rad", "-f", fmt]).stdout
              == plain, "%s: --units us --dose-unit rad changes the report" % fmt)
    if failures:
        print("units test: failed")
        sys.exit(1)
    print("units test: ok")


if __name__ == "__main__":
    main()
