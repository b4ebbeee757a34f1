"""The plume pictures of the built program, checked from outside:

- --format svg is read as XML and rendered with rsvg-convert; it is an
  image named by its title and desc (aria-labelledby) with a colour legend
  of the contours; in the pixels
  the 1 R/HR fill reaches the downwind distance along the axis and nothing
  of it lies beyond, at 0.001, 20 and 150000 kilotons; the scale bars agree
  with each other, the eight contours and their labels are there;
- --format geojson, a table of cases by regime (ordinary, across the
  antimeridian east and west, around either pole, near a pole with the
  contours cut short of the antipode, a contour holding both poles), each
  contour judged by maplib.py (shapely's validity, -180 to 180, closed and
  counter-clockwise, the farthest point at its downwind distance or at the
  cut) and the file read by GDAL with the areas shapely gives.

The contour figures come from the laws worked out on their own for the
golden screens (tests/screens/fixtures/make_fixtures.py).

    python3 test_plume.py PATH_TO_BUILT_kestravo
"""

import csv
import io
import json
import math
import os
import re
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
import maplib  # noqa: E402

maplib.use_debian_python("shapely", "osgeo", "geographiclib")

SVG = "{http://www.w3.org/2000/svg}"
KM_PER_MILE = maplib.KM_PER_MILE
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
    check("H+1 dose rates, idealized contours, drawn to the scale of this plume" in texts,
          "%s: the note is missing" % name)
    beyond = [t for t in root.iter(SVG + "text") if t.get("class") == "beyond-half-earth"]
    past = [rate for rate, c in zip(CONTOUR_RATES, e["contours"]) if c[0] > maplib.MAP_LIMIT_MILES]
    check(len(beyond) == (1 if past else 0) and all(("%d R/HR" % rate) in beyond[0].text for rate in past),
          "%s: contours longer than the map carries %r, noted %r" % (name, past, [t.text for t in beyond]))
    for rate in CONTOUR_RATES:
        labels = [t.text for t in root.iter(SVG + "text") if t.get("class") == "contour-label"]
        check(labels.count("%d R/HR" % rate) == 1, "%s: label of %d R/HR" % (name, rate))
    check_svg_names_itself(name, root, e)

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


def check_svg_names_itself(name, root, e):
    """An image to assistive technology, named by its title and described by
    its desc (aria-labelledby joins the two, as the ARIA rules read an
    image's name), the desc giving the 1 R/HR reach; and a colour legend of
    every contour in its fill, highest rate first."""
    by_id = {el.get("id"): el for el in root.iter() if el.get("id")}
    ids = (root.get("aria-labelledby") or "").split()
    check(root.get("role") == "img" and [by_id.get(i).tag if i in by_id else None for i in ids]
          == [SVG + "title", SVG + "desc"] and root[0].tag == SVG + "title",
          "%s: role %r, aria-labelledby %r" % (name, root.get("role"), ids))
    desc = by_id.get("plume-desc")
    reach = "%.3g miles downwind" % e["contours"][-1][0] if e["contours"][-1][0] < 1000 else \
        "%.0f miles downwind" % e["contours"][-1][0]
    check(desc is not None and reach in desc.text and "§9.101" in desc.text and "idealized" in desc.text,
          "%s: the desc %r lacks %r or its caveats" % (name, desc is not None and desc.text, reach))
    contours = {p.get("data-rate"): p.get("fill") for p in root.iter(SVG + "path") if p.get("class") == "contour"}
    swatches = [r for r in root.iter(SVG + "rect") if r.get("class") == "legend-swatch"]
    labels = [t.text for t in root.iter(SVG + "text") if t.get("class") == "legend-label"]
    check([int(r.get("data-rate")) for r in swatches] == CONTOUR_RATES
          and all(r.get("fill") == contours[r.get("data-rate")] for r in swatches)
          and labels == ["%d R/HR" % rate for rate in CONTOUR_RATES],
          "%s: the legend %r %r" % (name, [(r.get("data-rate"), r.get("fill")) for r in swatches], labels))


def write(workdir, name, data):
    path = os.path.join(workdir, name)
    with open(path, "wb") as f:
        f.write(data)
    return path


def gdal_areas(path):
    """The planar area of each feature's geometry by its name, as GDAL reads
    the file, and the geometry types GDAL sees."""
    from osgeo import ogr
    ogr.UseExceptions()
    source = ogr.Open(path)
    areas, types = {}, []
    for layer in source:
        for feature in layer:
            geometry = feature.GetGeometryRef()
            types.append(geometry.GetGeometryName() if geometry is not None else None)
            if geometry is not None and geometry.GetGeometryName() != "POINT":
                areas[feature.GetField("name")] = geometry.GetArea()
    return areas, types


def check_geojson(binary, case, workdir):
    regime, yield_kt, wind, lat, lon, bearing, expect, decimals = (case + (6,))[:8]
    name = "geojson %s: %g kt %g mph at %g,%g bearing %s" % (regime, yield_kt, wind, lat, lon, bearing)
    args = ["--yield", "%g" % yield_kt, "--wind", "%g" % wind, "--format", "geojson", "--at", "%.9g,%.9g" % (lat, lon)]
    if bearing is not None:
        args += ["--bearing", "%.9g" % bearing]
    if decimals != 6:
        args += ["--precision", str(decimals)]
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
    kinds, pole_rings, empty = set(), 0, []
    for f in contours:
        props = f["properties"]
        rate = props["dose_rate_r_per_hr"]
        figures = e["contours"][CONTOUR_RATES.index(rate)]
        # Written as the shortest text of the single-precision figure.
        written = tuple(make_fixtures.f32(props[k]) for k in ("downwind_miles", "width_miles", "gz_width_miles"))
        check(written == figures, "%s: %d R/HR figures %r" % (name, rate, props))
        geometry = f["geometry"]
        for problem in maplib.contour_problems(geometry, lat, lon, bearing, figures, decimals):
            failures.append("%s: %d R/HR: %s" % (name, rate, problem))
        polygons = maplib.polygons_of(geometry)
        if not polygons:
            empty.append(rate)
            continue
        kinds.add(geometry["type"])
        check(sum(len(p[0]) - 1 for p in polygons) >= 64, "%s: %d R/HR has too few points" % (name, rate))
        for polygon in polygons:
            ring = polygon[0]
            if any(abs(y) == 90 for x, y in ring):
                pole_rings += 1
                check(min(x for x, y in ring) == -180 and max(x for x, y in ring) == 180,
                      "%s: %d R/HR around the pole does not span every longitude" % (name, rate))
    if expect == "pole":
        check(pole_rings > 0, "%s: no contour closed along the pole" % name)
    elif expect == "both poles":
        # (contour_problems has checked that each of them holds both poles)
        check(1 in empty, "%s: contours without a polygon: %r" % (name, empty))
    elif expect is not None:
        check(expect in kinds and pole_rings == 0, "%s: no %s among %r" % (name, expect, kinds))

    # GDAL reads the same features, with the areas shapely gives them.
    from shapely.geometry import shape
    areas, types = gdal_areas(write(workdir, "plume.geojson", r.stdout))
    check(types == [f["geometry"]["type"].upper() for f in doc["features"]] and types.count("POINT") == 1,
          "%s: GDAL reads %r" % (name, types))
    for f in contours:
        want = shape(f["geometry"]).area
        got = areas.get(f["properties"]["name"])
        check(got is not None and abs(got - want) <= 1e-6 * want,
              "%s: %s: GDAL's area %r, shapely's %r" % (name, f["properties"]["name"], got, want))
    print("ok: %s" % name)


def check_precision(binary):
    """--precision N: every coordinate written with at most N decimals, the
    rings closed and the antimeridian cut at exactly 180 in the text itself,
    every polygon still valid, and the map smaller with fewer decimals."""
    from shapely.geometry import shape
    sizes = {}
    for decimals in (0, 1, 3, 6, 15):
        name = "geojson --precision %d" % decimals
        r = run(binary, "-y", "2000", "-w", "45", "-f", "geojson", "--at", "10.123456789,179.5", "--bearing", "80",
                "--precision", str(decimals))
        check(r.returncode == 0, "%s: status %d, %r" % (name, r.returncode, r.stderr))
        sizes[decimals] = len(r.stdout)
        # Numbers kept as the texts written.
        texts = json.loads(r.stdout, parse_float=str, parse_int=str)
        doc = json.loads(r.stdout)
        gz = texts["features"][0]["geometry"]["coordinates"]
        check(float(gz[1]) == round(10.123456789, decimals), "%s: ground zero at %r" % (name, gz))
        on_cut = 0

        def numbers(coordinates):
            return [coordinates] if isinstance(coordinates, str) else [t for c in coordinates for t in numbers(c)]

        for f_text in texts["features"]:
            for t in numbers(f_text["geometry"]["coordinates"]):
                check("." not in t or len(t.split(".")[1]) <= decimals, "%s: %r has too many decimals" % (name, t))
        for f, f_text in zip(doc["features"], texts["features"]):
            if f["properties"]["kind"] != "contour":
                continue
            for polygon in maplib.polygons_of(f_text["geometry"]):
                ring = polygon[0]
                check(ring[0] == ring[-1], "%s: %s ring not closed in its text" % (name, f["properties"]["name"]))
                for lon, lat in ring:
                    check(-180 <= float(lon) <= 180, "%s: longitude %r" % (name, lon))
                    on_cut += lon in ("180", "-180")
            check(shape(f["geometry"]).is_valid, "%s: %s is not a valid polygon" % (name, f["properties"]["name"]))
        check(on_cut >= 4, "%s: %d positions on the cut at exactly 180" % (name, on_cut))
    check(sizes[0] < sizes[3] < sizes[6] < sizes[15], "map sizes by decimals %r" % sizes)
    print("ok: geojson --precision (bytes by decimals: %r)" % sizes)


KML = "{http://www.opengis.net/kml/2.2}"


def gdal_kml(path, driver):
    """The features GDAL's KML driver (expat) or LIBKML driver reads, by
    layer name: [(name, geometry type or None, planar area, fields)]."""
    from osgeo import gdal
    gdal.UseExceptions()
    source = gdal.OpenEx(path, gdal.OF_VECTOR, allowed_drivers=[driver])
    layers = {}
    for i in range(source.GetLayerCount()):
        layer = source.GetLayer(i)
        rows = []
        for feature in layer:
            g = feature.GetGeometryRef()
            kind = g.GetGeometryName() if g is not None else None
            rows.append((feature.GetField("Name"), kind, g.GetArea() if kind not in (None, "POINT") else 0,
                         feature.items()))
        layers[layer.GetName()] = rows
    return layers


def check_kml(binary, case, workdir):
    """-f kml against -f geojson of the same case: the same contours,
    outermost first, styled with the GeoJSON's fill and opacity as aabbggrr,
    named and described with their figures; read by both of GDAL's KML
    drivers with the GeoJSON's areas, and by fastkml."""
    regime, yield_kt, wind, lat, lon, bearing = case[:6]
    name = "kml %s: %g kt %g mph at %g,%g" % (regime, yield_kt, wind, lat, lon)
    args = ["--yield", "%g" % yield_kt, "--wind", "%g" % wind, "--at", "%.9g,%.9g" % (lat, lon)]
    if bearing is not None:
        args += ["--bearing", "%.9g" % bearing]
    r = run(binary, *args, "-f", "kml")
    check(r.returncode == 0, "%s: status %d, %r" % (name, r.returncode, r.stderr))
    geojson = json.loads(run(binary, *args, "-f", "geojson").stdout)
    contours = [f for f in geojson["features"] if f["properties"]["kind"] == "contour"]
    kml_path = write(workdir, "plume.kml", r.stdout)
    geojson_areas, _ = gdal_areas(write(workdir, "plume.geojson", json.dumps(geojson).encode()))

    root = ElementTree.fromstring(r.stdout)
    check(root.tag == KML + "kml", "%s: root %r" % (name, root.tag))
    document = root.find(KML + "Document")
    styles = {"#" + st.get("id"): st for st in document.findall(KML + "Style")}
    placemarks = document.findall(".//" + KML + "Placemark")
    named = [p.findtext(KML + "name") for p in placemarks]
    check(named == [f["properties"]["name"] for f in geojson["features"]], "%s: placemarks %r" % (name, named))
    placemarks = placemarks[:1] + [p for p in placemarks if p.findtext(KML + "styleUrl", "").startswith("#contour-")]
    gz = placemarks[0].findtext(KML + "Point/" + KML + "coordinates")
    check(gz == "%s,%s" % tuple(json.dumps(c) for c in geojson["features"][0]["geometry"]["coordinates"]),
          "%s: ground zero at %r" % (name, gz))
    for placemark, f in zip(placemarks[1:], contours):
        props = f["properties"]
        fill = props["fill"]
        want = "%02x%s%s%s" % (round(props["fill-opacity"] * 255), fill[5:7], fill[3:5], fill[1:3])
        style = styles.get(placemark.findtext(KML + "styleUrl"))
        got = style.findtext(KML + "PolyStyle/" + KML + "color") if style is not None else None
        check(got == want, "%s: %s filled %r, not %r" % (name, props["name"], got, want))
        description = placemark.findtext(KML + "description") or ""
        for key in ("downwind_miles", "width_miles", "gz_width_miles"):
            check(json.dumps(props[key]) in description, "%s: %s description %r lacks %s" % (name, props["name"], description, key))

    for driver in ("KML", "LIBKML"):
        layers = gdal_kml(kml_path, driver)
        read = {row[0]: row for rows in layers.values() for row in rows}
        check(set(read) == {f["properties"]["name"] for f in geojson["features"]},
              "%s: %s reads %r" % (name, driver, sorted(read)))
        check(read.get("ground zero", (0, None))[1] == "POINT", "%s: %s: ground zero %r" % (name, driver, read.get("ground zero")))
        for contour_name, want in geojson_areas.items():
            row = read.get(contour_name)
            got = row[2] if row else None
            check(got is not None and abs(got - want) <= 1e-9 * max(want, 1e-300),
                  "%s: %s: %s area %r, the GeoJSON's %r" % (name, driver, contour_name, got, want))
        if driver == "LIBKML":
            fields = read.get("1 R/HR", (None, None, 0, {}))[3]
            check(fields.get("kind") == "contour" and fields.get("dose_rate_r_per_hr") == "1",
                  "%s: LIBKML's fields of 1 R/HR: %r" % (name, fields))

    from fastkml import kml
    k = kml.KML()
    k.from_string(r.stdout)
    docs = list(k.features())
    names, kinds = [], []

    def walk(feature):
        for child in feature.features():
            if hasattr(child, "features"):
                walk(child)
            else:
                names.append(child.name)
                # (fastkml 0.12 reads an empty MultiGeometry as no geometry)
                geometry = child.geometry if child._geometry is not None else None
                kinds.append(geometry.geom_type if geometry is not None else None)

    walk(docs[0])
    check(len(docs) == 1 and docs[0].name.startswith("Early fallout from "), "%s: fastkml: document %r" % (name, docs))
    check(sorted(names) == sorted(read), "%s: fastkml reads %r" % (name, names))
    check(kinds.count("Point") == 1, "%s: fastkml: geometries %r" % (name, kinds))
    print("ok: %s" % name)


NUMBER = re.compile(r"-?\d+(?:\.\d+)?")


def element_points(root):
    """Every point the drawing puts down, as (what, x, y): the corners of
    paths, the ends of lines, the extremes of circles and of texts (by the
    estimate the layout uses, without the room for a face's margins)."""
    points = []
    for el in root.iter():
        tag = el.tag.replace(SVG, "")
        what = "%s %s" % (tag, el.get("class") or "")
        if tag == "path":
            xy = [float(v) for v in NUMBER.findall(el.get("d"))]
            points += [(what, x, y) for x, y in zip(xy[0::2], xy[1::2])]
        elif tag == "line":
            points += [(what, float(el.get("x1")), float(el.get("y1"))), (what, float(el.get("x2")), float(el.get("y2")))]
        elif tag == "circle":
            cx, cy, r_ = float(el.get("cx")), float(el.get("cy")), float(el.get("r"))
            points += [(what, cx - r_, cy - r_), (what, cx + r_, cy + r_)]
        elif tag == "text":
            size = float(el.get("font-size"))
            width = 0.6 * size * len(el.text or "")  # an average advance of the face
            x = float(el.get("x"))
            left = {"start": x, "middle": x - width / 2, "end": x - width}[el.get("text-anchor")]
            points += [(what + " " + (el.text or ""), left, float(el.get("y")) - 0.8 * size),
                       (what + " " + (el.text or ""), left + width, float(el.get("y")) + 0.25 * size)]
    return points


def check_svg_extremes(binary, workdir):
    """At the extreme yields, and with a point far from the plume, every
    element lies inside the picture, and so does every pixel of the rendered
    contours (none on the border)."""
    cases = [(1e-45, 15, []), (1e-45, 45, []), (1e-30, 8, []), (199999, 8, []), (199999, 45, []),
             (20, 15, ["--point", "100000,0"]), (20, 15, ["--point", "-50,-40"]), (20, 15, ["--point", "3,90"]),
             (1e-45, 15, ["--point", "30,1"])]
    for yield_kt, wind, more in cases:
        name = "svg extremes %g kt %g mph %s" % (yield_kt, wind, " ".join(more))
        r = run(binary, "-y", "%g" % yield_kt, "-w", "%g" % wind, "-f", "svg", *more)
        check(r.returncode == 0, "%s: status %d" % (name, r.returncode))
        root = ElementTree.fromstring(r.stdout)
        width, height = float(root.get("width")), float(root.get("height"))
        outside = [p for p in element_points(root) if not (0 <= p[1] <= width and 0 <= p[2] <= height)]
        check(not outside, "%s: outside the %gx%g picture: %r" % (name, width, height, outside[:3]))
        gz = [c for c in root.iter(SVG + "circle") if c.get("class") == "ground-zero"][0]
        label = [t for t in root.iter(SVG + "text") if t.get("class") == "gz-label"][0]
        check(float(gz.get("cx")) - float(label.get("x")) < 40, "%s: GZ written %s px from ground zero"
              % (name, float(gz.get("cx")) - float(label.get("x"))))
        png = os.path.join(workdir, "extreme.png")
        subprocess.run(["rsvg-convert", "-o", png, write(workdir, "extreme.svg", r.stdout)], check=True, timeout=60)
        w, h, rows = read_png(png)
        fills = {hex_colour(p.get("fill")) for p in root.iter(SVG + "path") if p.get("class") == "contour"}
        border = [(x, y) for y in range(h) for x in (0, w - 1)] + [(x, y) for x in range(w) for y in (0, h - 1)]
        touching = [(x, y) for x, y in border if any(is_colour(rows[y][x], f) for f in fills)]
        check(not touching, "%s: contours on the picture's border at %r" % (name, touching[:3]))
        print("ok: %s" % name)


def check_svg_sweep(binary, workdir):
    """-y 1,10,100,1000 -f svg: one group per plume, each titled, one pair
    of scale bars, and every row on the scale of the bars: the plume,
    measured in the rendered pixels along each row's axis from ground zero's
    marker to the last pixel drawn (the labels and their leaders taken out
    of the drawing for that), reaches as far as its 1 R/HR downwind
    distance on that scale, so the reaches compare as the distances do."""
    name = "svg sweep"
    yields = [1, 10, 100, 1000]
    r = run(binary, "-y", ",".join(str(y) for y in yields), "-w", "20", "-f", "svg")
    check(r.returncode == 0, "%s: status %d, %r" % (name, r.returncode, r.stderr))
    root = ElementTree.fromstring(r.stdout)
    groups = [g for g in root.iter(SVG + "g") if g.get("class") == "plume"]
    check([float(g.get("data-yield-kt")) for g in groups] == yields, "%s: groups %r" % (name, [g.get("data-yield-kt") for g in groups]))
    bars = [line for line in root.iter(SVG + "line") if line.get("class") == "scale-bar"]
    check(sorted(b.get("data-unit") for b in bars) == ["km", "mi"], "%s: scale bars %r" % (name, len(bars)))
    mi = [b for b in bars if b.get("data-unit") == "mi"][0]
    px_per_mile = (float(mi.get("x2")) - float(mi.get("x1"))) / float(mi.get("data-length"))
    ElementTree.register_namespace("", SVG[1:-1])
    bare = ElementTree.fromstring(r.stdout)
    for g in bare.iter(SVG + "g"):
        for labels in [child for child in g if child.get("class") == "labels"]:
            g.remove(labels)
    png = os.path.join(workdir, "sweep.png")
    subprocess.run(["rsvg-convert", "-o", png, write(workdir, "sweep.svg", ElementTree.tostring(bare))],
                   check=True, timeout=60)
    w, h, rows = read_png(png)
    widths = []
    for g, y in zip(groups, yields):
        titles = [t.text for t in g.iter(SVG + "text") if t.get("class") == "plume-title"]
        check(len(titles) == 1 and titles[0].startswith("Early fallout from "), "%s: %g kt row titled %r" % (name, y, titles))
        outer = [p for p in g.iter(SVG + "path") if p.get("data-rate") == "1"][0]
        miles = float(outer.get("data-downwind-miles"))
        gz = [c for c in g.iter(SVG + "circle") if c.get("class") == "ground-zero"][0]
        gx = float(gz.get("cx"))
        axis = rows[int(float(gz.get("cy")))]
        drawn = [x for x in range(int(gx), w) if axis[x][:3] != (255, 255, 255)]
        measured = (max(drawn) + 1 - gx) if drawn else 0
        widths.append(round(measured, 1))
        check(abs(measured - miles * px_per_mile) <= 2, "%s: %g kt reaches %.1f px, its 1 R/HR %.1f on the common scale"
              % (name, y, measured, miles * px_per_mile))
    print("ok: %s (1 R/HR reaches %r px)" % (name, widths))


def check_kml_point_and_isochrones(binary, workdir):
    """The KML map with --point-at: the isochrones as lines and the point as
    a placemark, where the GeoJSON puts them, as GDAL's LIBKML driver reads
    them."""
    name = "kml point and isochrones"
    args = ["-y", "20", "--at", "30,-140", "--bearing", "60", "--point-at", "30.2,-139.6"]
    geojson = json.loads(run(binary, *args, "-f", "geojson").stdout)
    r = run(binary, *args, "-f", "kml")
    check(r.returncode == 0, "%s: status %d, %r" % (name, r.returncode, r.stderr))
    read = {row[0]: row for rows in gdal_kml(write(workdir, "point.kml", r.stdout), "LIBKML").values() for row in rows}
    for f in geojson["features"]:
        kind = f["properties"]["kind"]
        if kind not in ("isochrone", "point"):
            continue
        key = "point" if kind == "point" else f["properties"]["name"]
        row = read.get(key)
        want = {"Point": "POINT", "LineString": "LINESTRING", "MultiLineString": "MULTILINESTRING"}[f["geometry"]["type"]]
        check(row is not None and row[1] == want and row[3].get("kind") == kind,
              "%s: %s read as %r" % (name, key, row and row[:2]))
    print("ok: %s" % name)


def check_time_stamps(binary, workdir):
    """Each arrival isochrone stamped with its time after the burst: a
    <TimeStamp> that GDAL's LIBKML driver reads back, the same time as the
    GeoJSON's arrival_time, and the burst's time stated in the Document
    (the epoch when none is given)."""
    import datetime
    name = "time stamps"
    args = ["-y", "20", "--at", "30,-140", "--bearing", "60"]
    for given, burst in ((None, datetime.datetime(1970, 1, 1, tzinfo=datetime.timezone.utc)),
                         ("2027-01-04T07:30+01:00", datetime.datetime(2027, 1, 4, 6, 30, tzinfo=datetime.timezone.utc))):
        extra = ["--burst-time", given] if given else []
        kml = run(binary, *args, *extra, "-f", "kml")
        geojson = json.loads(run(binary, *args, *extra, "-f", "geojson").stdout)
        document = ElementTree.fromstring(kml.stdout).find(KML + "Document")
        stated = burst.strftime("%Y-%m-%dT%H:%M:%SZ")
        check(stated in document.find(KML + "description").text,
              "%s: the Document says %r, not the burst at %s" % (name, document.find(KML + "description").text, stated))
        read = {row[0]: row[3] for rows in gdal_kml(write(workdir, "times.kml", kml.stdout), "LIBKML").values()
                for row in rows if row[3].get("kind") == "isochrone"}
        isochrones = [f["properties"] for f in geojson["features"] if f["properties"]["kind"] == "isochrone"]
        check(len(isochrones) == 4 and len(read) == 4, "%s: %d isochrones, %d read" % (name, len(isochrones), len(read)))
        for p in isochrones:
            want = burst + datetime.timedelta(hours=p["arrival_h"])
            check(p["arrival_time"] == want.strftime("%Y-%m-%dT%H:%M:%SZ"),
                  "%s: the GeoJSON's %s arrives at %r, not %s" % (name, p["name"], p["arrival_time"], want))
            stamp = read.get(p["name"], {}).get("timestamp")
            check(stamp == want.strftime("%Y/%m/%d %H:%M:%S+00"),
                  "%s: LIBKML reads the %s stamped %r, not %s" % (name, p["name"], stamp, want))
    print("ok: %s" % name)


README = os.path.join(os.path.dirname(os.path.dirname(HERE)), "README.md")


def readme_gis_recipe():
    """The README's GIS recipe: the indented lines after its marker."""
    with open(README, encoding="utf-8") as f:
        text = f.read()
    block = text[text.index("<!-- gis recipe:"):].split("\n\n", 2)[1]
    return "\n".join(line[4:] for line in block.split("\n"))


def check_gis_recipe(binary, workdir):
    """The README's Shapefile and GeoPackage recipe, run as it stands: no GDAL
    error line, a layer per kind with that kind's fields alone, every figure
    of the point a field of its Shapefile with its value, a number field
    where the figure is null too."""
    from osgeo import ogr
    ogr.UseExceptions()
    where = os.path.join(workdir, "recipe")
    os.mkdir(where)
    env = dict(os.environ, PATH=os.path.dirname(os.path.abspath(binary)) + os.pathsep + os.environ["PATH"])
    r = subprocess.run(["bash", "-e", "-c", readme_gis_recipe()], cwd=where, env=env, capture_output=True,
                       timeout=120)
    said = (r.stdout + r.stderr).decode(errors="replace")
    errors = [line for line in said.splitlines() if "ERROR" in line]
    check(r.returncode == 0 and not errors, "the GIS recipe: status %d, %r" % (r.returncode, errors or said[-300:]))
    with open(os.path.join(where, "plume.geojson"), encoding="utf-8") as f:
        features = json.load(f)["features"]
    point = [f["properties"] for f in features if f["properties"]["kind"] == "point"][0]
    figures = [(k, v) for k, v in point.items() if k != "kind"]
    check(any(v is None for _, v in figures), "the recipe's point has no null figure to keep a number")
    numbers = (ogr.OFTReal, ogr.OFTInteger, ogr.OFTInteger64)
    for kind, layer_name, geometry, count in (("contour", "contours", ogr.wkbPolygon, 8),
                                             ("ground_zero", "ground_zero", ogr.wkbPoint, 1),
                                             ("isochrone", "isochrones", ogr.wkbLineString, 4),
                                             ("point", "point", ogr.wkbPoint, 1)):
        own = [k for k in next(f["properties"] for f in features if f["properties"]["kind"] == kind)
               if k not in ("kind", "fill", "fill-opacity", "stroke", "stroke-width")]
        source = ogr.Open(os.path.join(where, layer_name + ".shp"))
        layer = source.GetLayer(0)
        fields = [layer.GetLayerDefn().GetFieldDefn(i) for i in range(layer.GetLayerDefn().GetFieldCount())]
        check(layer.GetFeatureCount() == count and layer.GetGeomType() == geometry and len(fields) == len(own),
              "the %s Shapefile: %d features of type %d, %d fields for %r" % (
                  kind, layer.GetFeatureCount(), layer.GetGeomType(), len(fields), own))
        package = ogr.Open(os.path.join(where, "plume.gpkg"))
        gpkg = package.GetLayerByName(layer_name)
        names = [gpkg.GetLayerDefn().GetFieldDefn(i).GetName() for i in range(gpkg.GetLayerDefn().GetFieldCount())]
        check(gpkg.GetFeatureCount() == count and names == own,
              "the GeoPackage's %s layer: %d features, fields %r for %r" % (layer_name, gpkg.GetFeatureCount(),
                                                                          names, own))
        if kind != "point":
            continue
        # Every figure of the point, in the recipe's order, by value.
        feature = layer.GetNextFeature()
        for i, ((key, value), field) in enumerate(zip(figures, fields)):
            got = feature.GetField(i) if feature.IsFieldSetAndNotNull(i) else None
            if isinstance(value, str):  # a bound's marker, the shelter's name: a word
                check(field.GetType() == ogr.OFTString and got == value, "point.shp: %s is %r" % (key, got))
                continue
            check(field.GetType() in numbers, "point.shp: %s (%s) is not a number field" % (key, field.GetName()))
            check(got == value if value is None else got is not None and abs(got - value) <= 1e-12 * abs(value),
                  "point.shp: %s is %r, the GeoJSON's %r" % (key, got, value))
    print("ok: the README's GIS recipe: no GDAL error, a layer per kind with its own fields, every point figure")


def check_flat_properties(binary):
    """Every property of every feature a single value, in GeoJSON and in KML,
    and the features of one kind with the same properties whatever their
    values: a point on the axis and one off it, before the fallout and after."""
    options = ["--time", "2", "--stay", "1,4", "--dose-limit", "50", "--shelter", "basement"]
    keys = {}
    for point in ("30,1", "30,0", "300,2", "0.1,0"):
        args = ["-y", "20", "--at", "30,-140", "--point", point, *options]
        doc = json.loads(run(binary, *args, "-f", "geojson").stdout)
        for f in doc["features"]:
            p = f["properties"]
            nested = [k for k, v in p.items() if isinstance(v, (list, dict))]
            check(not nested, "%s: %s properties not single values: %r" % (point, p["kind"], nested))
            keys.setdefault(p["kind"], set()).add(tuple(p))
        kml = ElementTree.fromstring(run(binary, *args, "-f", "kml").stdout)
        point_data = [[d.get("name") for d in pm.iter(KML + "Data")] for pm in kml.iter(KML + "Placemark")
                      if pm.findtext(KML + "name") == "point"]
        geojson_point = [list(f["properties"]) for f in doc["features"] if f["properties"]["kind"] == "point"]
        check(point_data == geojson_point, "%s: the KML point's data %r, the GeoJSON's %r" % (
            point, point_data, geojson_point))
    for kind, sets in keys.items():
        check(len(sets) == 1, "the %s features' properties vary with their values: %r" % (kind, sets))
    print("ok: every map property a single value, the same ones for each kind whatever the values")


# Options the point was computed for, and the properties they must give it.
POINT_ASKED = [
    ([], {"fission_fraction": 1.0, "terrain_factor": 1.0}),
    (["--time", "2", "--stay", "0,24", "--dose-limit", "50", "--shelter", "basement", "--fission", "0.5",
      "--terrain", "0.7"],
     {"time_h": 2.0, "request_stay_start_h": 0.0, "stay_end_h": 24.0, "dose_limit_rad": 50.0,
      "shelter_name": "basement", "shelter_transmission_low": 0.05, "shelter_transmission_high": 0.1,
      "fission_fraction": 0.5, "terrain_factor": 0.7}),
    # An open stay: its end has no value, and GDAL keeps the field a number.
    (["--stay", "3,inf", "--shelter", "40"],
     {"request_stay_start_h": 3.0, "stay_end_h": None, "shelter_name": "PF 40",
      "shelter_transmission_low": 0.025, "shelter_transmission_high": 0.025}),
]


def check_point_describes_itself(binary, workdir):
    """The map's point carries what it was computed for, read back by GDAL
    from the GeoJSON and from the KML, and the KML's description is an HTML
    table of the same figures as its ExtendedData."""
    from osgeo import ogr
    ogr.UseExceptions()
    for options, want in POINT_ASKED:
        name = "point asked %r" % (options,)
        args = ["-y", "20", "--at", "30,-140", "--point", "30,1", *options]
        for fmt in ("geojson", "kml"):
            r = run(binary, *args, "-f", fmt)
            check(r.returncode == 0, "%s: %s status %d, %r" % (name, fmt, r.returncode, r.stderr))
            source = ogr.Open(write(workdir, "asked." + fmt, r.stdout))
            point = [f for layer in source for f in layer if f.GetField("kind") == "point"]
            check(len(point) == 1, "%s: %s has %d points" % (name, fmt, len(point)))
            for key, value in want.items():
                index = point[0].GetFieldIndex(key)
                got = point[0].GetField(index) if index >= 0 and point[0].IsFieldSetAndNotNull(index) else None
                if fmt == "kml" and got == "":
                    got = None  # KML data is text, a null none
                elif fmt == "kml" and isinstance(value, float) and got is not None:
                    got = float(got)
                check(index >= 0 and got == value, "%s: %s %s is %r, not %r" % (name, fmt, key, got, value))
        # The description's table: a row per ExtendedData field, its name and value the same.
        placemark = [pm for pm in ElementTree.fromstring(r.stdout).iter(KML + "Placemark")
                     if pm.findtext(KML + "name") == "point"][0]
        data = [(d.get("name"), d.findtext(KML + "value") or "") for d in placemark.iter(KML + "Data")]
        table = ElementTree.fromstring(placemark.findtext(KML + "description"))
        rows = [[cell.text or "" for cell in tr] for tr in table.iter("tr")][1:]
        check(table.tag == "table" and [(row[2], row[1]) for row in rows
                                        if not row[1].startswith("none: ")] == [d for d in data[1:] if d[1]]
              and all(row[0] for row in rows),
              "%s: the description's table %r, the data %r" % (name, rows, data))
        nulls = [row for row in rows if row[1].startswith("none: ")]
        check(all(len(row[1]) > len("none: ") for row in nulls) and len(nulls) == len([d for d in data if not d[1]]),
              "%s: the table's nulls %r do not say what they mean" % (name, nulls))
    print("ok: the map's point carries the time, stay, limit, shelter, fission and terrain it was computed for")


# (fission, terrain, dose unit, the 300 R/HR contour's name on every map and drawing)
NAMED_CASES = [
    (1, 1, "rad", "300 R/HR"),
    (0.5, 1, "rad", "150 R/HR (pattern 300)"),
    (1, 0.7, "rad", "210 R/HR (pattern 300)"),
    (0.5, 0.7, "rad", "105 R/HR (pattern 300)"),
    (1, 1, "gy", "3 Gy/h"),
    (0.5, 1, "gy", "1.5 Gy/h (pattern 3)"),
]


def check_scaled_rates(binary, workdir):
    """With --fission and --terrain the map's contours give the rate they
    leave, scaled_rate_r_per_hr (or _gy_per_h), beside the pattern's, read
    back by GDAL from the GeoJSON and the KML; the drawing's labels give
    both and its note names both factors. Without them, neither. Each
    contour of the GeoJSON and the KML is named with its drawing's label,
    in the dose unit asked for."""
    from osgeo import ogr
    ogr.UseExceptions()
    for fission, terrain, dose_unit, named_300 in NAMED_CASES:
        factors = ["--fission", "%g" % fission, "--terrain", "%g" % terrain, "--dose-unit", dose_unit]
        name = "scaled rates %r" % (factors,)
        unit, per_r = ("gy_per_h", 0.01) if dose_unit == "gy" else ("r_per_hr", 1)
        root = ElementTree.fromstring(run(binary, "-y", "1000", "-w", "20", *factors, "-f", "svg").stdout)
        labels = {int(t.get("data-rate")): t.text for t in root.iter(SVG + "text") if t.get("class") == "contour-label"}
        check(len(labels) == 8 and labels.get(300) == named_300, "%s: the drawing's labels %r" % (name, labels))
        note = [t.text for t in root.iter(SVG + "text") if t.get("class") == "note"][0]
        if dose_unit == "rad":
            for rate, text in labels.items():
                if fission * terrain == 1:
                    check(text == "%d R/HR" % rate, "%s: the %d R/HR label reads %r" % (name, rate, text))
                    continue
                m = re.fullmatch(r"([0-9.]+) R/HR \(pattern (\d+)\)", text or "")
                scaled = rate * fission * terrain
                check(m and int(m.group(2)) == rate and scaled <= float(m.group(1)) <= scaled * 1.01,
                      "%s: the %d R/HR label reads %r" % (name, rate, text))
        named = "fission fraction %g, terrain factor %g" % (fission, terrain) in note
        check(named == (fission * terrain != 1), "%s: the note %r" % (name, note))

        args = ["-y", "1000", "-w", "20", "--at", "40,-76", *factors]
        for fmt in ("geojson", "kml"):
            r = run(binary, *args, "-f", fmt)
            check(r.returncode == 0, "%s: %s status %d" % (name, fmt, r.returncode))
            source = ogr.Open(write(workdir, "scaled." + fmt, r.stdout))
            contours = [f for layer in source for f in layer if f.GetField("kind") == "contour"]
            check(len(contours) == 8, "%s: %s has %d contours" % (name, fmt, len(contours)))
            names = {}
            for f in contours:
                pattern = float(f.GetField("dose_rate_" + unit))
                names[round(pattern / per_r)] = f.GetField("name" if fmt == "geojson" else "Name")
                index = f.GetFieldIndex("scaled_rate_" + unit)
                if fission * terrain == 1:
                    check(index < 0, "%s: %s has a scaled rate" % (name, fmt))
                    continue
                check(index >= 0 and abs(float(f.GetField(index)) - pattern * fission * terrain) <= 1e-9 * pattern,
                      "%s: %s %g %s scaled to %r" % (name, fmt, pattern, unit, index >= 0 and f.GetField(index)))
            check(names == labels, "%s: the %s names its contours %r, the drawing %r" % (name, fmt, names, labels))
    print("ok: the maps and the drawing give the scaled rates beside the pattern's, the note both factors, "
          "and the maps name each contour with its drawing's label")


def check_tip_on_the_ellipsoid(binary):
    """The 1 R/HR tip of 20 kt at 15 mph, 154.001 miles on the table, measured
    on WGS84 from ground zero at 51.5 N in several directions."""
    name = "geojson 20 kt 1 R/HR tip on WGS84"
    for bearing in (0, 90, 225):
        r = run(binary, "-y", "20", "-w", "15", "-f", "geojson", "--at", "51.5,-0.12", "--bearing", str(bearing))
        check(r.returncode == 0, "%s: status %d, %r" % (name, r.returncode, r.stderr))
        contour = [f for f in json.loads(r.stdout)["features"] if f["properties"].get("dose_rate_r_per_hr") == 1][0]
        far, azimuth = max(maplib.geodesic(51.5, -0.12, y, x) for polygon in maplib.polygons_of(contour["geometry"])
                           for x, y in polygon[0])
        off = (azimuth - bearing + 180) % 360 - 180
        check(abs(far - 154.001) < 0.0005 and abs(off) < 1e-3,
              "%s: bearing %d: %.5f mi at %.4f deg" % (name, bearing, far, azimuth))
    print("ok: %s: 154.001 mi in every direction" % name)


def gdal_equal_area(path, lat, lon):
    """Each contour's area in square miles as GDAL measures the file: its
    polygons projected onto the Lambert azimuthal equal-area plane of WGS84
    centred on ground zero, by name (None for an empty geometry)."""
    from osgeo import ogr, osr
    ogr.UseExceptions()
    wgs84, plane = osr.SpatialReference(), osr.SpatialReference()
    wgs84.ImportFromEPSG(4326)
    wgs84.SetAxisMappingStrategy(osr.OAMS_TRADITIONAL_GIS_ORDER)
    plane.ImportFromProj4("+proj=laea +lat_0=%r +lon_0=%r +ellps=WGS84 +units=m +no_defs" % (lat, lon))
    transform = osr.CoordinateTransformation(wgs84, plane)
    areas = {}
    for layer in ogr.Open(path):
        for feature in layer:
            if feature.GetField("kind") != "contour":
                continue
            geometry = feature.GetGeometryRef()
            if geometry is None or geometry.IsEmpty():
                areas[feature.GetField("name")] = None
                continue
            projected = geometry.Clone()
            projected.Transform(transform)
            areas[feature.GetField("name")] = projected.GetArea() / maplib.METRES_PER_MILE ** 2
    return areas


# (kt, mph, latitude, longitude, bearing, decimals): the map areas recomputed
# by GDAL; contours tens of metres across take more decimals than the grid
# of 0.1 m, which would change their area by a few per cent.
AREA_CASES = [(20, 15, 40.75, -73.99, 60, 6), (2000, 45, 10, 179.5, 90, 6), (1000, 15, -89.5, -170, 170, 6),
              (1000, 15, 85, 40, 0, 6), (0.01, 8, -33.9, 151.2, 200, 9), (199999, 45, -89, 0, 0, 6)]


def check_areas(binary, workdir):
    """Each contour's areas: on the plane against shapely's union of its circle
    and its ellipse, on the map against GDAL's equal-area measure of the
    polygons written, the same in the KML, and the two within 0.5 % of each
    other for contours up to 1000 miles away from the poles."""
    for kt, mph, lat, lon, bearing, decimals in AREA_CASES:
        name = "areas %g kt %g mph at %g,%g" % (kt, mph, lat, lon)
        args = ["-y", "%g" % kt, "-w", "%g" % mph, "--at", "%g,%g" % (lat, lon), "--bearing", "%g" % bearing,
                "--precision", str(decimals)]
        r = run(binary, *args, "-f", "geojson")
        check(r.returncode == 0, "%s: status %d, %r" % (name, r.returncode, r.stderr))
        path = write(workdir, "areas.geojson", r.stdout)
        measured = gdal_equal_area(path, lat, lon)
        kml = ElementTree.fromstring(run(binary, *args, "-f", "kml").stdout)
        kml_data = {}
        for placemark in kml.iter(KML + "Placemark"):
            data = {d.get("name"): d.findtext(KML + "value") for d in placemark.iter(KML + "Data")}
            if data.get("kind") == "contour":
                kml_data[placemark.findtext(KML + "name")] = data
        # The report's own figures, in JSON and in CSV, are the map's.
        report_json = json.loads(run(binary, *args[:4], "-f", "json").stdout)
        in_json = {c["dose_rate_r_per_hr"]: c["area_mi2"] for c in report_json["fallout_contours"]}
        row = dict(zip(*csv.reader(io.StringIO(run(binary, *args[:4], "-f", "csv").stdout.decode()))))
        for f in json.loads(r.stdout)["features"]:
            p = f["properties"]
            if p["kind"] != "contour":
                continue
            what = "%s, %s" % (name, p["name"])
            rate = p["dose_rate_r_per_hr"]
            check(in_json[rate] == p["area_mi2"] and float(row["area_mi2_%d" % rate]) == p["area_mi2"],
                  "%s: the JSON's %r and the CSV's %r" % (what, in_json[rate], row.get("area_mi2_%d" % rate)))
            figures = (p["downwind_miles"], p["width_miles"], p["gz_width_miles"])
            plane, on_map = p["area_mi2"], p["map_area_mi2"]
            check(abs(plane - maplib.plane_area(figures)) <= 1e-6 * plane, "%s: plane area %r" % (what, plane))
            gdal = measured[p["name"]]
            if gdal is None:
                check(on_map is None, "%s: map area %r of no polygon" % (what, on_map))
            else:
                check(on_map is not None and abs(on_map - gdal) <= 1e-3 * gdal,
                      "%s: map area %r, GDAL's %r" % (what, on_map, gdal))
            if on_map is not None and p["downwind_miles"] <= 1000 and abs(lat) <= 80:
                check(abs(on_map - plane) <= 0.005 * plane, "%s: map %r against plane %r" % (what, on_map, plane))
            data = kml_data.get(p["name"], {})
            check(data.get("area_mi2") is not None and float(data["area_mi2"]) == plane
                  and (data.get("map_area_mi2") or None) == (None if on_map is None else data["map_area_mi2"])
                  and (on_map is None or float(data["map_area_mi2"]) == on_map),
                  "%s: the KML's areas %r" % (what, data))
    print("ok: areas on the plane (shapely), on the map (GDAL's equal-area measure) and in the KML")


# The maps checked, by regime: (regime, kt, mph, latitude, longitude,
# bearing or None for the default, what the geometry must show[, decimals]).
GEOJSON_CASES = [
    ("ordinary", 20, 15, 40.75, -73.99, 60, "Polygon"),
    # The smallest contours a few centimetres wide: nine decimals (0.1 mm).
    ("ordinary", 0.001, 8, -33.9, 151.2, None, "Polygon", 9),
    # Just west of the antimeridian, going east: every contour cut in two.
    ("antimeridian east", 2000, 45, 10, 179.5, 90, "MultiPolygon"),
    # Going west across it from the eastern side.
    ("antimeridian west", 500, 30, -20, -179.9, 250, "MultiPolygon"),
    ("north pole", 1000, 15, 85, 40, 0, "pole"),
    ("south pole", 1000, 15, -89.5, -170, 170, "pole"),
    # Ground zero near a pole, the outer contours cut short of the antipode
    # on the far side of the Earth.
    ("polar cut", 102737, 38.11, 89.313581, -21.831273, 184.23, None),
    ("polar cut", 120610, 42.82, 88.153326, -26.57651, 152.6301, None),
    ("polar cut", 157896, 38.42, -85.923171, -44.837992, 351.7414, None),
    # A degree from the south pole with the fallout carried over the north
    # pole: the 1 R/HR contour holds both poles and has no polygon.
    ("both poles", 199999, 45, -89, 0, 0, "both poles"),
]


def main():
    binary = sys.argv[1]
    if shutil.which("rsvg-convert") is None:
        print("FAIL: rsvg-convert is missing (scripts/install-deps.sh installs librsvg2-bin)")
        return 1
    with tempfile.TemporaryDirectory(prefix="kestravo-plume-") as workdir:
        for yield_kt, wind in [(0.001, 15), (20, 15), (150000, 15), (150000, 45), (1, 8)]:
            check_svg(binary, yield_kt, wind, workdir)
        check_svg_extremes(binary, workdir)
        check_svg_sweep(binary, workdir)
        for case in GEOJSON_CASES:
            check_geojson(binary, case, workdir)
        for case in GEOJSON_CASES:
            if case[0] != "ordinary" or case[1] == 20:
                check_kml(binary, case, workdir)
        check_gis_recipe(binary, workdir)
        check_kml_point_and_isochrones(binary, workdir)
        check_time_stamps(binary, workdir)
        check_areas(binary, workdir)
        check_point_describes_itself(binary, workdir)
        check_scaled_rates(binary, workdir)
    check_tip_on_the_ellipsoid(binary)
    check_flat_properties(binary)
    check_precision(binary)
    return report("plume", failures)


if __name__ == "__main__":
    sys.exit(main())
