"""--units metric and --dose-unit gy: every figure of json, jsonl and csv is
the US figure times the exact factor (1 mi = 1.609344 km, 1 ft = 0.3048 m,
1 R = 1 rad = 0.01 Gy), under the key that says the metric unit; single
figures stay the single nearest to that product, doubles agree to their
last digits; the maps (GeoJSON, KML) likewise, as python json and GDAL read
them. --wind and a scenario file's columns are read in the units
asked for: a metric file gives the figures of its US twin times the
factors. The formats not converted yet are refused on one line with
status 2, as is a value out of range, named as given in its unit.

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
        compare_json(u["properties"], m["properties"], where)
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
                mk, factor = metric_key(k)
                check(mk in m, "%s: no %s" % (where, mk))
                if mk in m:
                    same(number(str(value)), number(str(m[mk])), factor, "%s.%s" % (where, mk))
    kml = outputs["kml"][1].decode()
    check("1 R is taken as 1 rad = 0.01 Gy" in kml and " mph" not in kml and " miles " not in kml,
          "kml: the descriptions are not in metric units and grays")


def main():
    binary = sys.argv[1]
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
        # the metric output, read back in metric, gives the same (b's open
        # stay is left out: its end is written as null)
        finite = b"\n".join(metric_lines[0::2]) + b"\n"
        back = run(binary, ["-i", "-", "-f", "jsonl"] + metric_units, finite)
        check(back.returncode == 0 and back.stdout == finite, "%s file: metric output read back: %r" % (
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
            # a US column is not read as a metric one
            (["-i", "-", "-f", "csv"], b"yield_kt,windspeed_mph\n20,20\n",
             "kestravo: <stdin>:1: unknown column 'windspeed_mph'"),
            (["-i", "-", "-f", "csv"], b"yield_kt,dose_limit_rad\n20,20\n",
             "kestravo: <stdin>:1: unknown column 'dose_limit_rad'")):
        r = run(binary, args + metric_units, stdin)
        lines = r.stderr.decode().splitlines()
        check(r.returncode != 0 and len(lines) == 1 and lines[0].startswith(want),
              "%s %r: status %d, %r" % (args, stdin, r.returncode, r.stderr))
    # In US units the metric columns are unknown.
    r = run(binary, ["-i", "-", "-f", "csv"], b"yield_kt,windspeed_kmh\n20,20\n")
    check(r.returncode != 0 and b"unknown column 'windspeed_kmh'" in r.stderr, "us: %r" % r.stderr)
    # What is not converted yet is refused, on one line, with status 2.
    for args in (["-y", "20", "--units", "metric"], ["-y", "20", "--dose-unit", "gy"],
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
