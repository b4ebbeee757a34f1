"""The plume pictures of the built program, checked from outside:

- --format svg is read as XML and rendered with rsvg-convert; in the pixels
  the 1 R/HR fill reaches the downwind distance along the axis and nothing
  of it lies beyond, at 0.001, 20 and 150000 kilotons; the scale bars agree
  with each other, the eight contours and their labels are there;
- --format geojson against great-circle figures of this script's own: the
  farthest point of each contour lies at its downwind distance (to 0.1 %)
  at the bearing given, rings are closed and counter-clockwise, longitudes
  stay within -180 to 180, also across the antimeridian and over a pole.

The contour figures come from the laws worked out on their own for the
golden screens (tests/screens/fixtures/make_fixtures.py).

    python3 test_plume.py PATH_TO_BUILT_kestravo
"""

import json
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "screens", "fixtures"))
import make_fixtures  # noqa: E402
from failures import report  # noqa: E402
from make_fixtures import CONTOUR_RATES  # noqa: E402

SVG = "{http://www.w3.org/2000/svg}"
EARTH_KM = 6371.0088
KM_PER_MILE = 1.609344
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


def run(binary, *args):
    return subprocess.run([binary, *args], stdin=subprocess.DEVNULL, capture_output=True, timeout=30)


def read_png(path):
    """Width, height and rows of (r, g, b, a) of an 8-bit RGB or RGBA PNG,
    as rsvg-convert writes them."""
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat, width, height, bpp = 8, b"", 0, 0, 4
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and colour in (2, 6) and interlace == 0, "unexpected PNG layout"
            bpp = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * bpp
    rows, previous, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = previous[i]
            c = previous[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[i:i + 3]) + ((line[i + 3],) if bpp == 4 else (255,)) for i in range(0, stride, bpp)])
        previous = line
    return width, height, rows


def hex_colour(text):
    return tuple(int(text[i:i + 2], 16) for i in (1, 3, 5))


def is_colour(pixel, rgb, tolerance=6):
    return pixel[3] == 255 and all(abs(p - q) <= tolerance for p, q in zip(pixel, rgb))


def check_svg(binary, yield_kt, wind, workdir):
    name = "svg %g kt %g mph" % (yield_kt, wind)
    r = run(binary, "--yield", "%g" % yield_kt, "--wind", "%g" % wind, "--format", "svg")
    check(r.returncode == 0, "%s: status %d, %r" % (name, r.returncode, r.stderr))
    root = ElementTree.fromstring(r.stdout)
    check(root.tag == SVG + "svg" and root.get("version") == "1.1", "%s: not an SVG 1.1 root" % name)
    width, height = float(root.get("width")), float(root.get("height"))
    check(root.get("viewBox") == "0 0 %s %s" % (root.get("width"), root.get("height")),
          "%s: viewBox %r" % (name, root.get("viewBox")))
    texts = [t.text or "" for t in root.iter(SVG + "text")]
    e = make_fixtures.effects(yield_kt, wind)
    unit = e["unit"].strip().lower()
    title = [t for t in texts if t.startswith("Early fallout from ")]
    check(len(title) == 1 and ("%g" % e["display"]) in title[0] and unit[:-1] in title[0]
          and ("%g miles per hour" % wind) in title[0], "%s: title %r" % (name, title))
    check("H+1 dose rates, idealized contours" in texts, "%s: the note is missing" % name)
    for rate in CONTOUR_RATES:
        check(texts.count("%d R/HR" % rate) == 1, "%s: label of %d R/HR" % (name, rate))

    contours = [p for p in root.iter(SVG + "path") if p.get("class") == "contour"]
    check([int(p.get("data-rate")) for p in contours] == CONTOUR_RATES[::-1],
          "%s: contours drawn %r, not outside in" % (name, [p.get("data-rate") for p in contours]))
    fills = [hex_colour(p.get("fill")) for p in contours]
    grey = [0.2126 * r_ + 0.7152 * g + 0.0722 * b for r_, g, b in fills]
    check(all(a > b for a, b in zip(grey, grey[1:])), "%s: fills do not darken inwards: %r" % (name, fills))

    bars = {line.get("data-unit"): line for line in root.iter(SVG + "line") if line.get("class") == "scale-bar"}
    check(set(bars) == {"mi", "km"}, "%s: scale bars %r" % (name, sorted(bars)))
    per_unit = {}
    for unit_name, line in bars.items():
        length = float(line.get("data-length"))
        mantissa = length / 10 ** math.floor(math.log10(length) + 1e-9)
        check(any(abs(mantissa - m) < 1e-9 for m in (1, 2, 5)), "%s: %s bar of %r" % (name, unit_name, length))
        check(("%s %s" % (line.get("data-length"), unit_name)) in texts, "%s: %s bar unlabelled" % (name, unit_name))
        per_unit[unit_name] = (float(line.get("x2")) - float(line.get("x1"))) / length
    px_per_mile = per_unit["mi"]
    check(abs(per_unit["km"] * KM_PER_MILE / px_per_mile - 1) < 2e-3, "%s: the bars disagree" % name)

    gz = [c for c in root.iter(SVG + "circle") if c.get("class") == "ground-zero"]
    check(len(gz) == 1, "%s: ground zero unmarked" % name)
    gx, gy = float(gz[0].get("cx")), float(gz[0].get("cy"))
    downwind = e["contours"][-1][0]
    tip = gx + downwind * px_per_mile

    svg_path = os.path.join(workdir, "plume.svg")
    png_path = os.path.join(workdir, "plume.png")
    with open(svg_path, "wb") as f:
        f.write(r.stdout)
    subprocess.run(["rsvg-convert", "-o", png_path, svg_path], check=True, timeout=60)
    w, h, rows = read_png(png_path)
    check((w, h) == (round(width), round(height)), "%s: rendered %dx%d" % (name, w, h))
    outer = fills[0]
    axis = rows[int(gy)]
    along = [x for x in range(w) if is_colour(axis[x], outer)]
    check(along and tip - 3 <= max(along) <= tip, "%s: the 1 R/HR fill ends at x=%s on the axis, its tip is at %.1f"
          % (name, max(along) if along else None, tip))
    beyond = [(x, y) for y in range(h) for x in range(int(math.ceil(tip + 1.5)), w) if is_colour(rows[y][x], outer)]
    check(not beyond, "%s: 1 R/HR fill beyond the downwind distance at %r" % (name, beyond[:5]))
    # It spans most of the picture.
    check(along and max(along) - min(along) > 0.8 * w, "%s: the 1 R/HR contour spans too little" % name)
    print("ok: %s (tip at %.1f of %d)" % (name, tip, w))


def distance_miles(lat1, lon1, lat2, lon2):
    p1, p2 = math.radians(lat1), math.radians(lat2)
    dp, dl = p2 - p1, math.radians(lon2 - lon1)
    h = math.sin(dp / 2) ** 2 + math.cos(p1) * math.cos(p2) * math.sin(dl / 2) ** 2
    return 2 * math.asin(min(1.0, math.sqrt(h))) * EARTH_KM / KM_PER_MILE


def initial_bearing(lat1, lon1, lat2, lon2):
    p1, p2, dl = math.radians(lat1), math.radians(lat2), math.radians(lon2 - lon1)
    y = math.sin(dl) * math.cos(p2)
    x = math.cos(p1) * math.sin(p2) - math.sin(p1) * math.cos(p2) * math.cos(dl)
    return math.degrees(math.atan2(y, x)) % 360


def ring_area(ring):
    x0, y0 = ring[0]
    return sum((a[0] - x0) * (b[1] - y0) - (b[0] - x0) * (a[1] - y0) for a, b in zip(ring[1:], ring[2:])) / 2


def check_geojson(binary, yield_kt, wind, lat, lon, bearing, expect):
    name = "geojson %g kt %g mph at %g,%g bearing %s" % (yield_kt, wind, lat, lon, bearing)
    args = ["--yield", "%g" % yield_kt, "--wind", "%g" % wind, "--format", "geojson", "--at", "%g,%g" % (lat, lon)]
    if bearing is not None:
        args += ["--bearing", "%g" % bearing]
    r = run(binary, *args)
    check(r.returncode == 0, "%s: status %d, %r" % (name, r.returncode, r.stderr))
    doc = json.loads(r.stdout)
    bearing = 90 if bearing is None else bearing
    check(doc["type"] == "FeatureCollection", "%s: type %r" % (name, doc["type"]))
    points = [f for f in doc["features"] if f["geometry"]["type"] == "Point"]
    check(len(points) == 1 and points[0]["geometry"]["coordinates"] == [lon, lat]
          and points[0]["properties"]["yield_kt"] == yield_kt and points[0]["properties"]["windspeed_mph"] == wind,
          "%s: ground zero %r" % (name, points))
    e = make_fixtures.effects(yield_kt, wind)
    contours = [f for f in doc["features"] if f["geometry"]["type"] in ("Polygon", "MultiPolygon")]
    check(sorted(f["properties"]["dose_rate_r_per_hr"] for f in contours) == sorted(CONTOUR_RATES),
          "%s: rates %r" % (name, [f["properties"].get("dose_rate_r_per_hr") for f in contours]))
    kinds, pole_rings = set(), 0
    for f in contours:
        props = f["properties"]
        rate = props["dose_rate_r_per_hr"]
        downwind, width, gz_width = e["contours"][CONTOUR_RATES.index(rate)]
        # Written as the shortest text of the single-precision figure.
        written = tuple(make_fixtures.f32(props[k]) for k in ("downwind_miles", "width_miles", "gz_width_miles"))
        check(written == (downwind, width, gz_width),
              "%s: %d R/HR figures %r" % (name, rate, props))
        geometry = f["geometry"]
        kinds.add(geometry["type"])
        polygons = [geometry["coordinates"]] if geometry["type"] == "Polygon" else geometry["coordinates"]
        points_total, farthest = 0, (0, None)
        for polygon in polygons:
            check(len(polygon) == 1, "%s: %d R/HR has holes" % (name, rate))
            ring = polygon[0]
            points_total += len(ring) - 1
            check(ring[0] == ring[-1], "%s: %d R/HR ring not closed" % (name, rate))
            check(ring_area(ring) > 0, "%s: %d R/HR ring not counter-clockwise" % (name, rate))
            check(all(-180 <= x <= 180 and -90 <= y <= 90 for x, y in ring), "%s: %d R/HR out of range" % (name, rate))
            if any(y == 90 for x, y in ring):
                pole_rings += 1
                check(min(x for x, y in ring) == -180 and max(x for x, y in ring) == 180,
                      "%s: %d R/HR around the pole does not span every longitude" % (name, rate))
            for x, y in ring:
                d = distance_miles(lat, lon, y, x)
                if d > farthest[0]:
                    farthest = (d, (x, y))
        check(points_total >= 64, "%s: %d R/HR has %d points" % (name, rate, points_total))
        d, (x, y) = farthest
        check(abs(d / downwind - 1) < 1e-3, "%s: %d R/HR reaches %.4f mi, not %.4f" % (name, rate, d, downwind))
        off = (initial_bearing(lat, lon, y, x) - bearing + 180) % 360 - 180
        check(abs(off) < 0.1, "%s: %d R/HR tip at bearing %+.3f off" % (name, rate, off))
    if expect == "pole":
        check(pole_rings > 0 and kinds == {"Polygon"}, "%s: no contour closed along the pole" % name)
    else:
        check(expect in kinds and pole_rings == 0, "%s: no %s among %r" % (name, expect, kinds))
    print("ok: %s" % name)


def main():
    binary = sys.argv[1]
    if shutil.which("rsvg-convert") is None:
        print("FAIL: rsvg-convert is missing (scripts/install-deps.sh installs librsvg2-bin)")
        return 1
    with tempfile.TemporaryDirectory(prefix="kestravo-plume-") as workdir:
        for yield_kt, wind in [(0.001, 15), (20, 15), (150000, 15), (150000, 45), (1, 8)]:
            check_svg(binary, yield_kt, wind, workdir)
    check_geojson(binary, 20, 15, 40.75, -73.99, 60, "Polygon")
    check_geojson(binary, 0.001, 8, -33.9, 151.2, None, "Polygon")
    # Just west of the antimeridian, going east: every contour cut in two.
    check_geojson(binary, 2000, 45, 10, 179.5, 90, "MultiPolygon")
    # Going west across it from the eastern side.
    check_geojson(binary, 500, 30, -20, -179.9, 250, "MultiPolygon")
    # Over the north pole.
    check_geojson(binary, 1000, 15, 85, 40, 0, "pole")
    return report("plume", failures)


if __name__ == "__main__":
    sys.exit(main())
