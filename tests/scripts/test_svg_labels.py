"""The drawing's labels, checked from the SVG's own geometry over a table of
cases (yields from 1 kt to 20 Mt, the slowest, the default and the fastest
wind, with and without --time, scaled by --fission, a point inside the
innermost contour, off the axis and beyond the outermost contour, in US
units and in metric with grays):

- every isochrone drawn is labelled with its hours, at least 12 px high
  when the picture is drawn 960 px wide;
- no leader line crosses a text, and no two texts overlap, each text
  measured by the advances of the DejaVu Sans faces the drawing names
  (read from the installed fonts, not from the program's own estimate);
- the point is labelled with its name and its best estimate, an open end
  said as the bound it is, and its tooltip is words, not JSON;
- with --time, the rates under the labels and at the point are the JSON's
  (-f json with the same options), "not yet" where the fallout comes later,
  and the subtitle names the time;
- the legend names the labels' rates, the pattern's beside them when the
  factors scale them;
- in metric units and grays the title, the description and the labels are
  the US ones times the exact factors, and the kilometres' bar is the
  upper one;
- rsvg-convert renders every case.

    python3 test_svg_labels.py PATH_TO_BUILT_kestravo
"""

import json
import math
import os
import re
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

from failures import report

SVG = "{http://www.w3.org/2000/svg}"
KM_PER_MILE = 1.609344
GRAY_PER_R = 0.01
FONTS = "/usr/share/fonts/truetype/dejavu"
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


def run(binary, *args):
    return subprocess.run([binary, "-q", *args], stdin=subprocess.DEVNULL, capture_output=True, timeout=60)


def advances(path):
    """The advance of each character of a TrueType font, in ems: from its
    cmap (format 4) and hmtx tables."""
    with open(path, "rb") as f:
        data = f.read()
    count = struct.unpack(">H", data[4:6])[0]
    tables = {}
    for i in range(count):
        tag, _, offset, length = struct.unpack(">4sIII", data[12 + 16 * i:28 + 16 * i])
        tables[tag.decode()] = (offset, length)
    units = struct.unpack(">H", data[tables["head"][0] + 18:tables["head"][0] + 20])[0]
    metrics = struct.unpack(">H", data[tables["hhea"][0] + 34:tables["hhea"][0] + 36])[0]
    hmtx = tables["hmtx"][0]
    widths = [struct.unpack(">H", data[hmtx + 4 * i:hmtx + 4 * i + 2])[0] for i in range(metrics)]
    cmap = tables["cmap"][0]
    glyph_of = {}
    for i in range(struct.unpack(">H", data[cmap + 2:cmap + 4])[0]):
        platform, encoding, offset = struct.unpack(">HHI", data[cmap + 4 + 8 * i:cmap + 12 + 8 * i])
        sub = cmap + offset
        if platform != 3 or encoding != 1 or struct.unpack(">H", data[sub:sub + 2])[0] != 4:
            continue
        segments = struct.unpack(">H", data[sub + 6:sub + 8])[0] // 2
        ends = struct.unpack(">%dH" % segments, data[sub + 14:sub + 14 + 2 * segments])
        at = sub + 16 + 2 * segments
        starts = struct.unpack(">%dH" % segments, data[at:at + 2 * segments])
        deltas = struct.unpack(">%dh" % segments, data[at + 2 * segments:at + 4 * segments])
        ranges_at = at + 4 * segments
        ranges = struct.unpack(">%dH" % segments, data[ranges_at:ranges_at + 2 * segments])
        for k in range(segments):
            for code in range(starts[k], min(ends[k], 0x2FFF) + 1):
                if ranges[k] == 0:
                    glyph = (code + deltas[k]) & 0xFFFF
                else:
                    where = ranges_at + 2 * k + ranges[k] + 2 * (code - starts[k])
                    glyph = struct.unpack(">H", data[where:where + 2])[0]
                    glyph = (glyph + deltas[k]) & 0xFFFF if glyph else 0
                glyph_of[code] = glyph
    return {chr(c): widths[min(g, metrics - 1)] / units for c, g in glyph_of.items()}


FACES = {}


def text_box(el):
    """The box a text's glyphs take: its advances in its face, from a cap
    height above the baseline to a descender below."""
    face = "bold" if el.get("font-weight") == "bold" else "book"
    if face not in FACES:
        FACES[face] = advances(os.path.join(FONTS, "DejaVuSans-Bold.ttf" if face == "bold" else "DejaVuSans.ttf"))
    size = float(el.get("font-size"))
    text = el.text or ""
    width = sum(FACES[face].get(ch, 1.0) for ch in text) * size
    x, y = float(el.get("x")), float(el.get("y"))
    left = {"start": x, "middle": x - width / 2, "end": x - width}[el.get("text-anchor")]
    return (left, y - 0.76 * size, left + width, y + 0.24 * size)


def overlap(a, b):
    return a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]


def crosses(s, b):
    """Whether segment s = (x1, y1, x2, y2) passes through box b's interior
    (Liang-Barsky)."""
    x1, y1, x2, y2 = s
    t0, t1 = 0.0, 1.0
    for p, q in ((-(x2 - x1), x1 - b[0]), (x2 - x1, b[2] - x1), (-(y2 - y1), y1 - b[1]), (y2 - y1, b[3] - y1)):
        if p == 0:
            if q <= 0:
                return False
            continue
        t = q / p
        if p < 0:
            t0 = max(t0, t)
        else:
            t1 = min(t1, t)
    return t0 < t1


NUMBER = r"([0-9.]+(?:e[-+]?[0-9]+)?)"


def same_figure(text, value):
    """A figure written to three significant digits (whole from 1000 on)
    is the value."""
    return value is not None and abs(float(text) - value) <= max(5e-3 * abs(value), 0.5 if value >= 1000 else 0)


def rate_words(value, bound, unit):
    """The words a rate is said in, as a pattern: "above 3000 R/HR"."""
    before = {"at_least": "above ", "at_most": "below ", "exact": ""}[bound or "exact"]
    return re.escape(before) + NUMBER + re.escape(" " + unit)


def texts_of(root, cls):
    return [t for t in root.iter(SVG + "text") if t.get("class") == cls]


def check_geometry(name, root, width):
    """Isochrones labelled at a legible size; no leader through a text; no
    two texts overlapping."""
    arcs = [p.get("data-arrival-h") for p in root.iter(SVG + "path") if p.get("class") == "isochrone"]
    labels = texts_of(root, "isochrone-label")
    check(sorted(arcs) == sorted(t.get("data-arrival-h") for t in labels),
          "%s: isochrones %r, labelled %r" % (name, arcs, [t.get("data-arrival-h") for t in labels]))
    for t in labels:
        check(t.text == t.get("data-arrival-h") + " h", "%s: isochrone label %r" % (name, t.text))
        px = float(t.get("font-size")) * 960 / width
        check(px >= 12, "%s: the %s label is %.2f px high at 960 px" % (name, t.text, px))
    texts = [(t.text, text_box(t)) for t in root.iter(SVG + "text")]
    leaders = [(line.get("class"), tuple(float(line.get(k)) for k in ("x1", "y1", "x2", "y2")))
               for line in root.iter(SVG + "line") if line.get("class") in ("leader", "isochrone-leader")]
    check(leaders, "%s: no leaders" % name)
    for what, segment in leaders:
        for text, box in texts:
            check(not crosses(segment, box), "%s: a %s crosses %r" % (name, what, text))
    for i, (a, box_a) in enumerate(texts):
        check(0 <= box_a[0] and box_a[2] <= width, "%s: %r outside the picture" % (name, a))
        for b, box_b in texts[i + 1:]:
            check(not overlap(box_a, box_b), "%s: %r overlaps %r" % (name, a, b))


def numbers_of(text):
    return [float(n) for n in re.findall(r"[0-9]+(?:\.[0-9]+)?", text)]


def check_case(binary, workdir, yield_kt, wind, more):
    name = "svg %g kt %r wind %s" % (yield_kt, wind, " ".join(more))
    args = ["-y", "%g" % yield_kt, "-w", repr(wind), *more]
    r = run(binary, *args, "-f", "svg")
    check(r.returncode == 0 and r.stderr == b"", "%s: status %d, %r" % (name, r.returncode, r.stderr))
    if r.returncode != 0:
        return None
    path = os.path.join(workdir, "labels.svg")
    with open(path, "wb") as f:
        f.write(r.stdout)
    rendered = subprocess.run(["rsvg-convert", "-w", "960", "-o", os.path.join(workdir, "labels.png"), path],
                              capture_output=True, timeout=60)
    check(rendered.returncode == 0 and rendered.stderr == b"", "%s: rsvg-convert %r" % (name, rendered.stderr))
    root = ElementTree.fromstring(r.stdout)
    width = float(root.get("width"))
    check_geometry(name, root, width)
    answer = json.loads(run(binary, *args, "-f", "json").stdout)
    gray = "--dose-unit" in more
    unit, key = ("Gy/h", "gy_per_h") if gray else ("R/HR", "r_per_hr")
    time = float(more[more.index("--time") + 1]) if "--time" in more else None
    notes = " ".join(t.text for t in texts_of(root, "note"))
    when = "H+%g h" % time if time is not None else None

    # The contours' rates at the time, under their labels.
    timed = {t.get("data-rate"): t.text for t in texts_of(root, "contour-time")}
    contours = answer["fallout_contours"]
    if time is None:
        check(not timed and "H+" not in notes.replace("H+1 ", ""), "%s: rates at a time %r, %r" % (name, timed, notes))
    else:
        check(when in notes, "%s: the note %r does not name the time" % (name, notes))
        for c in contours:
            rate = "%g" % (c["dose_rate_" + key] / (GRAY_PER_R if gray else 1))
            text = timed.get(rate, "")
            prefix = "tip at %s: " % when
            if c["tip_arrival_h"] > time:
                check(text == prefix + "not yet", "%s: %s R/HR at %s reads %r, not yet arrived" % (name, rate, when, text))
                continue
            m = re.fullmatch(re.escape(prefix) + NUMBER + re.escape(" " + unit), text)
            check(m and same_figure(m.group(1), c["tip_rate_at_time_" + key]),
                  "%s: %s R/HR at %s reads %r, the JSON %r" % (name, rate, when, text, c["tip_rate_at_time_" + key]))

    # The point: its name, its best estimate, its rate at the time, its tooltip in words.
    point = answer.get("point")
    names = texts_of(root, "point-name")
    figures = [t.text for t in texts_of(root, "point-figure")]
    circles = [c for c in root.iter(SVG + "circle") if c.get("class") == "point"]
    if point is None:
        check(not names and not circles, "%s: a point drawn without one" % name)
    else:
        expected_name = "point"
        check([t.text for t in names] == [expected_name], "%s: the point is named %r" % (name, [t.text for t in names]))
        estimate, bound = point["estimate_" + key], point["estimate_bound"]
        m = re.fullmatch("at H\\+1: " + rate_words(estimate, bound, unit) + (", best estimate" if bound == "exact" else ""),
                         figures[0] if figures else "")
        check(m and same_figure(m.group(1), estimate),
              "%s: the point's estimate reads %r, the JSON %r %s" % (name, figures[:1], estimate, bound))
        if time is not None:
            text = figures[1] if len(figures) > 1 else ""
            if point["arrival_h"] > time:
                check(text == "at %s: not yet arrived" % when, "%s: the point at %s reads %r" % (name, when, text))
            else:
                at = point["rate_at_time_" + key]
                m = re.fullmatch(re.escape("at %s: " % when) + rate_words(at, point.get("rate_at_time_bound"), unit), text)
                check(m and same_figure(m.group(1), at), "%s: the point at %s reads %r, the JSON %r" % (name, when, text, at))
        else:
            check(len(figures) == 1, "%s: the point's figures %r" % (name, figures))
        tooltip = circles[0].findtext(SVG + "title") if circles else ""
        check(tooltip.startswith(expected_name + ", ") and "{" not in tooltip and '"' not in tooltip
              and "H+1 rate: " in tooltip and "Arrival: " in tooltip,
              "%s: the point's tooltip %r" % (name, tooltip))

    # The legend names the labels' rates.
    legend = {t.get("data-rate"): t.text for t in texts_of(root, "legend-label")}
    labels = {t.get("data-rate"): t.text for t in texts_of(root, "contour-label")}
    check(legend == labels, "%s: the legend %r, the labels %r" % (name, legend, labels))
    scaled = "--fission" in more or "--terrain" in more
    check(all(("(pattern " in text) == scaled for text in labels.values()), "%s: labels %r" % (name, labels))
    return root


def figures_in(root):
    """The figures the drawing says: the title's, the description's, the
    labels' (contour, time, point, legend) and the bars' lengths."""
    desc = root.find(SVG + "desc").text.replace("H+1 ", "")
    out = {"title": numbers_of(root.findtext(SVG + "title")),
           "desc": numbers_of(desc[:desc.index(" contour reaches")] + desc[desc.index(" contour reaches"):].split(". ")[0])}
    for cls in ("contour-label", "contour-time", "point-figure", "legend-label"):
        out[cls] = [numbers_of(t.text.split(": ")[-1]) for t in texts_of(root, cls)]
    bars = {line.get("data-unit"): float(line.get("y1")) for line in root.iter(SVG + "line")
            if line.get("class") == "scale-bar"}
    out["km first"] = bars["km"] < bars["mi"]
    return out


def check_metric(binary, workdir, yield_kt, wind, more):
    """The same scenario in metric units and grays: every length times
    1.609344, every rate times 0.01, the kilometres' bar on top."""
    name = "svg metric %g kt %g mph %s" % (yield_kt, wind, " ".join(more))
    us = check_case(binary, workdir, yield_kt, wind, more)
    metric_more = list(more) + ["--units", "metric", "--dose-unit", "gy"]
    if "--point" in more:
        at = more.index("--point") + 1
        metric_more[at] = ",".join(repr(float(v) * KM_PER_MILE) for v in more[at].split(","))
    metric = check_case(binary, workdir, yield_kt, wind * KM_PER_MILE, metric_more)
    if us is None or metric is None:
        return
    a, b = figures_in(us), figures_in(metric)
    check(not a["km first"] and b["km first"], "%s: the upper bar is not the units asked for" % name)
    check("km/h" in metric.findtext(SVG + "title"), "%s: title %r" % (name, metric.findtext(SVG + "title")))
    title_us, title_metric = a["title"], b["title"]
    check(title_us[0] == title_metric[0] and abs(title_metric[1] - title_us[1] * KM_PER_MILE) < 1e-6,
          "%s: titles %r, %r" % (name, title_us, title_metric))
    # The description: "1 to 3000 R/HR ... The 1 R/HR contour reaches X
    # miles downwind and is Y miles wide, the 3000 R/HR contour Z miles":
    # rates, then lengths (figures of three digits).
    desc_us, desc_metric = a["desc"], b["desc"]
    check(len(desc_us) == len(desc_metric) == 7, "%s: descriptions %r, %r" % (name, desc_us, desc_metric))
    for k, (u, m) in enumerate(zip(desc_us, desc_metric)):
        if k in (0, 1, 2, 5):
            check(abs(m - u * GRAY_PER_R) <= 1e-9 * u, "%s: desc rate %r R/HR, %r Gy/h" % (name, u, m))
        else:
            check(abs(m - u * KM_PER_MILE) <= 6e-3 * u * KM_PER_MILE, "%s: desc length %r km, %r mi" % (name, m, u))
    for cls in ("contour-label", "contour-time", "point-figure", "legend-label"):
        for u, m in zip(a[cls], b[cls]):
            check(len(u) == len(m), "%s: %s %r, %r" % (name, cls, u, m))
            for x, y in zip(u, m):
                # "H+3 h" and "H+1" are hours, the same in both.
                if cls in ("contour-time", "point-figure") and x == y:
                    continue
                check(abs(y - x * GRAY_PER_R) <= 6e-3 * x * GRAY_PER_R, "%s: %s %r R/HR, %r Gy/h" % (name, cls, x, y))


def main():
    binary = sys.argv[1]
    cases = [(y, w, []) for y in (1, 20, 1000, 20000) for w in (8, 15, 45)]
    cases += [
        (20, 15, ["--time", "3"]),
        (1000, 20, []),
        (1000, 20, ["--time", "2", "--point", "1,0"]),                      # inside the innermost contour
        (20, 15, ["--fission", "0.5", "--point", "30,2", "--time", "3"]),  # off the axis, scaled
        (1000, 20, ["--point", "2000,100", "--time", "12"]),              # beyond the outermost contour
        (20000, 45, ["--point", "100,-20", "--time", "48", "--terrain", "0.7"]),
        (1, 8, ["--point", "3,-0.5", "--time", "1"]),
        (1, 45, ["--time", "0.5", "--fission", "0.35"]),
        (20000, 8, ["--time", "5000", "--point", "0,0"]),
    ]
    with tempfile.TemporaryDirectory() as workdir:
        for yield_kt, wind, more in cases:
            check_case(binary, workdir, yield_kt, wind, more)
        for yield_kt, wind, more in [(20, 15, ["--fission", "0.5", "--point", "30,2", "--time", "3"]),
                                     (1000, 20, ["--time", "2", "--point", "1,0"]),
                                     (1000, 20, ["--point", "2000,100", "--time", "12"]),
                                     (20000, 45, [])]:
            check_metric(binary, workdir, yield_kt, wind, more)
    return report("svg labels", failures)


if __name__ == "__main__":
    sys.exit(main())
