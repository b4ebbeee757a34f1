"""The map page (--format html) opened in a real browser, Debian's chromium,
headless and without network (browserlib.py), each check made on the DOM
once the page's scripts have run:

- pages of an ordinary place, across the antimeridian, near a pole, with
  --fission 0.5, opened at #t=6, and of contours past half the Earth: one path per contour, outermost first,
  in the drawing's colours, one per arrival isochrone, the legend's rates
  (scaled, with the pattern's beside them), the point's popup, the title;
- the time control: the rates and the isochrones passed at the time of the
  address, the slider and the typed field writing the address back;
- across the antimeridian, the plume drawn as one piece beside ground zero;
  near a pole, the contours that pass Web Mercator's edge named on the page,
  as are those that the map cuts short of the antipode;
- with --tiles none no request beyond the page itself, and with the default
  tiles offline the plume still drawn whole and nothing said but the
  browser's own failed loads of the tiles;
- no message on the console; a screenshot of each page in the test's
  output folder (test-output/map_page beside the program), for a person;
- --units metric --dose-unit gy: the page's figures in km, km2, Gy/h and Gy;
- without Leaflet, -f html refused in one line naming the package;
- the SVG drawing's accessible name in Chromium's accessibility tree: its
  title and its desc, joined by aria-labelledby.

    python3 test_map_page.py PATH_TO_BUILT_kestravo
"""

import json
import os
import re
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import browserlib  # noqa: E402
import maplib  # noqa: E402
from failures import report  # noqa: E402

SVG = "{http://www.w3.org/2000/svg}"
MERCATOR_LIMIT = 85.0511287798066
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
    return ok


def run(binary, *args, env=None):
    return subprocess.run([binary, *args], stdin=subprocess.DEVNULL, capture_output=True, timeout=60, env=env)


def figure(text):
    """The number of a figure the page wrote."""
    return float(text)


def page_text(v):
    """A figure as the page writes it: three significant digits, whole from 1000."""
    return "%.0f" % v if abs(v) >= 1000 else "%.3g" % v


def close(a, b, tolerance=0.006):
    return abs(a - b) <= tolerance * max(abs(a), abs(b))


# (name, yield kt, mph, lat, lon, bearing, fallout options, address suffix)
CASES = [
    ("ordinary", 20, 15, 40.75, -73.99, 60, ["--point", "10,1"], ""),
    ("antimeridian", 2000, 45, 10, 179.5, 90, [], ""),
    ("near-pole", 1000, 15, 80, 40, 0, [], ""),
    ("fission", 20, 15, 40.75, -73.99, 60, ["--fission", "0.5", "--point", "10,1"], ""),
    ("time-6", 20, 15, 40.75, -73.99, 60, ["--point", "10,1"], "#t=6"),
    ("half-earth", 150000, 45, 10, 20, 90, [], ""),
    # Inside the innermost contour the band has no upper end: every figure
    # made from it is a bound, never a missing figure that reads as safety.
    ("inside-innermost", 1000, 20, 40.75, -73.99, 60,
     ["--point", "1,0", "--time", "2", "--stay", "0,24", "--dose-limit", "50", "--shelter", "basement"], ""),
    # Outside the outermost contour the band runs from 0: its figures are upper bounds.
    ("outside-outermost", 20, 15, 40.75, -73.99, 60, ["--point", "200,30", "--time", "20"], ""),
]


def program_figures(binary, case, extra=()):
    """The scenario's report, map and drawing, as the other formats give them."""
    _, kt, mph, lat, lon, bearing, options, _ = case
    scenario = ["-q", "-y", str(kt), "-w", str(mph)]
    where = ["--at", "%s,%s" % (lat, lon), "--bearing", str(bearing)]
    figures = json.loads(run(binary, *scenario, "-f", "json", *options, *extra).stdout)
    geojson = json.loads(run(binary, *scenario, "-f", "geojson", *where, *options).stdout)
    svg = ElementTree.fromstring(run(binary, *scenario, "-f", "svg", *options).stdout)
    return figures, geojson, svg


def features(geojson, kind):
    return [f for f in geojson["features"] if f["properties"]["kind"] == kind]


DOM_STATE = """(() => {
  const texts = (selector) => [...document.querySelectorAll(selector)].map((e) => e.textContent.trim());
  const box = (e) => { const b = e.getBBox(); return [b.x, b.y, b.width, b.height]; };
  return {
    title: document.title,
    heading: document.querySelector('h1').textContent,
    contours: [...document.querySelectorAll('path.contour')].map((p) => ({
      cls: p.getAttribute('class'), fill: p.getAttribute('fill'), box: box(p)})),
    isochrones: [...document.querySelectorAll('path.isochrone')].map((p) => p.classList.contains('passed')),
    isochroneLabels: texts('.isochrone-label'),
    isochroneStates: texts('#isochrone-state li'),
    legendRates: texts('#legend tbody td.rate'),
    legendAtTime: texts('#legend tbody td.at-time'),
    groundZero: box(document.querySelector('path.ground-zero')),
    points: document.querySelectorAll('path.point').length,
    scale: texts('.leaflet-control-scale-line'),
    beyond: document.getElementById('beyond-map').hidden ? '' : document.getElementById('beyond-map').textContent,
    timeShown: document.getElementById('time-shown').textContent,
    field: document.getElementById('time-field').value,
    hash: location.hash,
    pointAtTime: document.getElementById('point-at-time').textContent,
    body: document.body.innerText,
  };
})()"""


def open_popup(page, selector):
    """Clicks the element as a person would, and the popup's text."""
    page.evaluate("""(() => {
      const e = document.querySelector(%s);
      const b = e.getBoundingClientRect();
      const at = {bubbles: true, clientX: b.x + b.width / 2, clientY: b.y + b.height / 2};
      e.dispatchEvent(new MouseEvent('mousedown', at));
      e.dispatchEvent(new MouseEvent('mouseup', at));
      e.dispatchEvent(new MouseEvent('click', at));
    })()""" % json.dumps(selector))
    # The popup opened last (one closed before fades out for a while).
    return page.evaluate("[...document.querySelectorAll('.leaflet-popup-content')].map((e) => e.textContent).pop() || ''")


def check_common(name, state, figures, geojson, svg, page):
    svg_title = svg.find(SVG + "title").text
    check(state["title"] == svg_title, "%s: the page's title %r, the drawing's %r" % (name, state["title"], svg_title))
    unit = "Mt" if figures["display_unit"] == "MEGATONS" else "kt"
    check(state["heading"].startswith("%g %s at " % (figures["display_yield"], unit)),
          "%s: the heading %r" % (name, state["heading"]))

    # One path per contour the map holds, outermost first, the drawing's fills.
    mapped = [f for f in features(geojson, "contour") if f["geometry"]["coordinates"]]
    rates = [int(re.search(r"\bcontour-(\d+)", c["cls"]).group(1)) for c in state["contours"]]
    check(rates == [f["properties"]["dose_rate_r_per_hr"] for f in mapped],
          "%s: the contours' paths %r, the map's contours %r"
          % (name, rates, [f["properties"]["dose_rate_r_per_hr"] for f in mapped]))
    svg_fills = {p.get("data-rate"): p.get("fill") for p in svg.iter(SVG + "path") if p.get("class") == "contour"}
    for rate, contour in zip(rates, state["contours"]):
        check(contour["fill"].lower() == svg_fills[str(rate)].lower(),
              "%s: the %d R/HR contour filled %s, in the drawing %s" % (name, rate, contour["fill"], svg_fills[str(rate)]))

    # One path per isochrone, each with its hours.
    isochrones = features(geojson, "isochrone")
    check(len(state["isochrones"]) == len(isochrones),
          "%s: %d isochrone paths for the map's %d" % (name, len(state["isochrones"]), len(isochrones)))
    check(state["isochroneLabels"] == ["%g h" % f["properties"]["arrival_h"] for f in isochrones],
          "%s: the isochrones' labels %r" % (name, state["isochroneLabels"]))

    # The legend: each rate, highest first, scaled by F*T with the pattern's beside it.
    factor = figures["fission_fraction"] * figures["terrain_factor"]
    for rate, text in zip(sorted((c["dose_rate_r_per_hr"] for c in figures["fallout_contours"]), reverse=True),
                          state["legendRates"]):
        if factor == 1:
            check(text == "%d R/hr" % rate, "%s: the legend's %d R/HR reads %r" % (name, rate, text))
        else:
            m = re.fullmatch(r"([0-9.e+-]+) R/hr \(pattern (\d+) R/hr\)", text)
            check(m and close(figure(m.group(1)), rate * factor) and int(m.group(2)) == rate,
                  "%s: the legend's %d R/HR at F*T=%g reads %r" % (name, rate, factor, text))
    check(len(state["legendRates"]) == 8, "%s: %d rows in the legend" % (name, len(state["legendRates"])))

    check(any(s.endswith(" mi") or s.endswith(" ft") for s in state["scale"])
          and any(s.endswith(" km") or s.endswith(" m") for s in state["scale"]),
          "%s: the scale bar reads %r" % (name, state["scale"]))
    check(page.requests()[:1] and page.requests()[0].startswith("file://"),
          "%s: the first request %r" % (name, page.requests()[:1]))


def check_time(name, state, figures, geojson, hours):
    """The rates and isochrones shown at `hours`, against the decay law
    R1 * t^-1.2 and the arrivals of the program's own report."""
    factor = figures["fission_fraction"] * figures["terrain_factor"]
    contours = sorted(figures["fallout_contours"], key=lambda c: -c["dose_rate_r_per_hr"])
    for c, text in zip(contours, state["legendAtTime"]):
        if c["tip_arrival_h"] > hours:
            check(text == "not yet (tip at %.3g h)" % c["tip_arrival_h"], "%s: at %g h the %g R/HR contour's tip, reached at %g h, shows %r"
                  % (name, hours, c["dose_rate_r_per_hr"], c["tip_arrival_h"], text))
        else:
            m = re.fullmatch(r"([0-9.e+-]+) R/hr", text)
            law = c["dose_rate_r_per_hr"] * factor * hours ** -1.2
            check(m and close(figure(m.group(1)), law),
                  "%s: at %g h the %g R/HR contour shows %r, the law gives %.4g"
                  % (name, hours, c["dose_rate_r_per_hr"], text, law))
    passed = [f["properties"]["arrival_h"] <= hours for f in features(geojson, "isochrone")]
    check(state["isochrones"] == passed, "%s: at %g h the isochrones passed %r, wanted %r"
          % (name, hours, state["isochrones"], passed))
    check(state["timeShown"] == "H+%g h" % hours and state["field"] == "%g" % hours,
          "%s: the time shown %r, typed %r, wanted %g" % (name, state["timeShown"], state["field"], hours))
    if "point" in figures:
        p = figures["point"]
        low, high, best = p["band_low_r_per_hr"], p["band_high_r_per_hr"], p["estimate_r_per_hr"]
        if hours < p["arrival_h"]:
            check("not yet arrived" in state["pointAtTime"], "%s: the point at %g h, before its arrival at %g h, "
                  "reads %r" % (name, hours, p["arrival_h"], state["pointAtTime"]))
        elif p["estimate_bound"] == "at_most":
            m = re.search(r": below ([0-9.e+-]+) R/HR", state["pointAtTime"])
            check(m and close(figure(m.group(1)), best * hours ** -1.2),
                  "%s: the point outside the outermost contour at %g h reads %r" % (name, hours, state["pointAtTime"]))
        elif p["estimate_bound"] == "at_least":
            m = re.search(r": above ([0-9.e+]+) R/HR", state["pointAtTime"])
            check(m and close(figure(m.group(1)), best * hours ** -1.2),
                  "%s: the point inside the innermost contour at %g h reads %r" % (name, hours, state["pointAtTime"]))
        else:
            m = re.search(r": ([0-9.e+]+) R/HR \(band ([0-9.e+]+)-([0-9.e+]+) R/HR\)", state["pointAtTime"])
            check(m and close(figure(m.group(1)), best * hours ** -1.2)
                  and close(figure(m.group(2)), low * hours ** -1.2)
                  and close(figure(m.group(3)), high * hours ** -1.2),
                  "%s: the point at %g h reads %r" % (name, hours, state["pointAtTime"]))


def check_page(browser, binary, case, outdir):
    name, kt, mph, lat, lon, bearing, options, suffix = case
    figures, geojson, svg = program_figures(binary, case)
    path = os.path.join(outdir, name + ".html")
    r = run(binary, "-q", "-y", str(kt), "-w", str(mph), "-f", "html", "--at", "%s,%s" % (lat, lon),
            "--bearing", str(bearing), "--tiles", "none", *options)
    if not check(r.returncode == 0 and r.stderr == b"", "%s: -f html ended %d: %r" % (name, r.returncode, r.stderr)):
        return
    with open(path, "wb") as f:
        f.write(r.stdout)
    page = browser.open(path + suffix)
    state = page.evaluate(DOM_STATE)
    page.screenshot(os.path.join(outdir, name + ".png"))
    print("%s: %d bytes, screenshot %s" % (name, len(r.stdout), os.path.join(outdir, name + ".png")))

    check_common(name, state, figures, geojson, svg, page)
    check(page.requests() == ["file://" + path],
          "%s: with --tiles none the page asked for %r" % (name, page.requests()[1:6]))
    check(page.messages() == [], "%s: the console says %r" % (name, page.messages()[:5]))

    # The time of the address, else that of --time, else one hour.
    hours = float(suffix[3:]) if suffix.startswith("#t=") else \
        float(options[options.index("--time") + 1]) if "--time" in options else 1.0
    timed, _, _ = program_figures(binary, case, ["--time", "%g" % hours])
    check_time(name, state, timed, geojson, hours)

    beyond = [f["properties"]["name"] for f in features(geojson, "contour")
              if any(abs(p[1]) > MERCATOR_LIMIT for poly in ([f["geometry"]["coordinates"]]
                     if f["geometry"]["type"] == "Polygon" else f["geometry"]["coordinates"])
                     for ring in poly for p in ring)]
    past_half = ["%d R/HR" % c["dose_rate_r_per_hr"] for c in figures["fallout_contours"]
                 if c["downwind_miles"] > maplib.MAP_LIMIT_MILES]
    if beyond:
        check(all(n in state["beyond"] for n in beyond) and "85.05" in state["beyond"],
              "%s: the contours past Web Mercator's edge %r, the page says %r" % (name, beyond, state["beyond"]))
    if past_half:
        said = state["beyond"].split("the map's cut")[0].split(".")[-1]
        check(all(n in said for n in past_half) and "the map's cut" in state["beyond"],
              "%s: the contours past the map's cut %r, the page says %r" % (name, past_half, state["beyond"]))
    if not beyond and not past_half:
        check(state["beyond"] == "", "%s: the page says %r of the map's edges" % (name, state["beyond"]))

    if name == "antimeridian":
        # Beside ground zero, towards the east, in one piece far narrower than
        # the world: not two slivers at the world's two edges.
        gx = state["groundZero"][0] + state["groundZero"][2] / 2
        for contour in state["contours"]:
            x, _, w, _ = contour["box"]
            check(x >= gx - 50 and x + w > gx and w < 2000,
                  "antimeridian: %s spans x %.0f to %.0f, ground zero at %.0f" % (contour["cls"], x, x + w, gx))
        outer = state["contours"][0]["box"]
        check(outer[2] > 400, "antimeridian: the 1 R/HR contour is %.0f px wide" % outer[2])

    if "point" in figures:
        popup = open_popup(page, "path.point")
        p = figures["point"]
        low, high = p["band_low_r_per_hr"], p["band_high_r_per_hr"]
        where = "%g mile%s downwind" % (p["downwind_miles"], "" if p["downwind_miles"] == 1 else "s")
        check(where in popup and "Arrival: %s h" % page_text(p["arrival_h"]) in popup,
              "%s: the point's popup reads %r" % (name, popup))
        if p["estimate_bound"] == "at_least":
            # Every figure a bound: above the rate, over the dose, leave before the exit.
            wanted = ["H+1 rate: above %g R/HR" % low, "Inside the innermost contour",
                      "Rate at 2 h: above %s R/HR" % page_text(p["rate_at_time_r_per_hr"]),
                      "over %.0f rad" % p["stay_dose_rad"],
                      "Latest exit: leave before %s h" % page_text(p["stay_limit_h"]),
                      "Latest exit: leave before %s-%s h" % (page_text(p["stay_limit_sheltered_worst_h"]),
                                                            page_text(p["stay_limit_sheltered_best_h"]))]
            check(all(w in popup for w in wanted) and "not yet" not in popup and "no limit" not in popup,
                  "%s: the point's popup %r lacks %r" % (name, popup, [w for w in wanted if w not in popup]))
        elif p["estimate_bound"] == "at_most":
            check("H+1 rate: below %g R/HR" % high in popup and "Beyond the outermost contour" in popup
                  and "Rate at 20 h: below %s R/HR" % page_text(p["rate_at_time_r_per_hr"]) in popup,
                  "%s: the point's popup reads %r" % (name, popup))
        else:
            check("H+1 rate: %s R/HR (band %s-%s R/HR)" % (page_text(p["estimate_r_per_hr"]), page_text(low),
                                                          page_text(high)) in popup,
                  "%s: the point's popup reads %r" % (name, popup))
        popup = open_popup(page, "path.contour-1")
        c = [c for c in figures["fallout_contours"] if c["dose_rate_r_per_hr"] == 1][0]
        outer = [f for f in features(geojson, "contour") if f["properties"]["dose_rate_r_per_hr"] == 1][0]
        area = [v for k, v in outer["properties"].items() if k.startswith("area_")][0]
        # Named as the GeoJSON names it: the scaled rate first when F*T != 1.
        check("%s contour" % outer["properties"]["name"] in popup
              and "%s miles downwind" % page_text(c["downwind_miles"]) in popup
              and "covering %s square miles" % page_text(area) in popup,
              "%s: the 1 R/HR contour's popup reads %r" % (name, popup))

    if name == "ordinary":
        check_time_control(page, figures, geojson, binary, case)
        check_leaflet_inline(binary, r.stdout)
    page.close()


def check_leaflet_inline(binary, html):
    """The system's Leaflet put inline whole, its licence notice (the
    library's opening comment) kept as it is."""
    folder = leaflet_dir(binary)
    with open(os.path.join(folder, "leaflet.js"), "rb") as f:
        library = f.read()
    notice = library[:library.index(b"*/") + 2]
    check(notice.startswith(b"/*") and b"Leaflet" in notice and notice in html,
          "the page lacks Leaflet's notice %r" % notice[:80])
    body = [line for line in library.splitlines() if line.strip() and b"sourceMappingURL" not in line]
    check(all(line in html for line in body[::500]), "the page lacks lines of %s/leaflet.js" % folder)


def check_time_control(page, figures, geojson, binary, case):
    """The slider and the field pick a step of the program's table, and the
    address follows them."""
    page.evaluate("""(() => {
      const s = document.getElementById('time-slider');
      const data = JSON.parse(document.getElementById('plume-data').textContent);
      s.value = String(data.steps.findIndex((step) => step.t === '12'));
      s.dispatchEvent(new Event('input', {bubbles: true}));
    })()""")
    state = page.evaluate(DOM_STATE)
    check(state["hash"] == "#t=12", "the slider at 12 h left the address %r" % state["hash"])
    timed, _, _ = program_figures(binary, case, ["--time", "12"])
    check_time("slider", state, timed, geojson, 12)
    page.evaluate("""(() => {
      const f = document.getElementById('time-field');
      f.value = '7.2';
      f.dispatchEvent(new Event('change', {bubbles: true}));
    })()""")
    state = page.evaluate(DOM_STATE)
    check(state["field"] == "7" and state["hash"] == "#t=7",
          "7.2 typed: the step before it, 7 h, wanted; the field reads %r, the address %r"
          % (state["field"], state["hash"]))
    timed, _, _ = program_figures(binary, case, ["--time", "7"])
    check_time("typed", state, timed, geojson, 7)


def check_clock(browser, binary, outdir):
    """With --burst-time the time control also gives each time on the clock,
    in UTC; without it, hours after the burst alone."""
    path = os.path.join(outdir, "clock.html")
    r = run(binary, "-y", "20", "-f", "html", "--at", "1,2", "--tiles", "none", "--burst-time", "2027-01-04T07:30+01:00")
    with open(path, "wb") as f:
        f.write(r.stdout)
    page = browser.open(path + "#t=6")
    clock = page.evaluate("document.getElementById('time-clock').textContent")
    check(clock == "2027-01-04T12:30:00Z", "the clock at H+6 after a burst at 06:30Z reads %r" % clock)
    page.close()
    page = browser.open(os.path.join(outdir, "ordinary.html"))
    clock = page.evaluate("document.getElementById('time-clock').textContent")
    check(clock == "", "without --burst-time the clock reads %r" % clock)
    page.close()


def check_units(browser, binary, outdir):
    """--units metric --dose-unit gy: the page's lengths in km, its areas in
    square kilometres, its rates in Gy/h and its doses in Gy, each the JSON's
    figure in the same units as the page writes it."""
    scenario = ["-q", "-y", "20", "--point", "16,1.6", "--time", "6", "--stay", "1,48", "--units", "metric",
                "--dose-unit", "gy"]
    figures = json.loads(run(binary, *scenario, "-f", "json").stdout)
    path = os.path.join(outdir, "metric.html")
    r = run(binary, *scenario, "-f", "html", "--at", "40,-75", "--tiles", "none")
    check(r.returncode == 0, "metric: -f html ended %d: %r" % (r.returncode, r.stderr))
    with open(path, "wb") as f:
        f.write(r.stdout)
    page = browser.open(path)
    state = page.evaluate(DOM_STATE)
    page.screenshot(os.path.join(outdir, "metric.png"))
    check("24.14016 km/h" in state["title"] and "mile" not in state["title"],
          "metric: the page's title reads %r" % state["title"])
    contours = sorted(figures["fallout_contours"], key=lambda c: -c["dose_rate_gy_per_h"])
    for c, text, at_time in zip(contours, state["legendRates"], state["legendAtTime"]):
        m = re.fullmatch(r"([0-9.e+-]+) Gy/h \(pattern (\d+) R/hr\)", text)
        check(m and close(figure(m.group(1)), c["dose_rate_gy_per_h"]), "metric: the legend reads %r" % text)
        if c["tip_rate_at_time_gy_per_h"] is not None:
            check(at_time == "%s Gy/h" % page_text(c["tip_rate_at_time_gy_per_h"]),
                  "metric: at 6 h %r, the JSON %r" % (at_time, c["tip_rate_at_time_gy_per_h"]))
    popup = open_popup(page, "path.point")
    p = figures["point"]
    wanted = ["16 km downwind and 1.6 km right of the axis",
              "H+1 rate: %s Gy/h (band %s-%s Gy/h)" % (page_text(p["estimate_gy_per_h"]), page_text(p["band_low_gy_per_h"]),
                                                      page_text(p["band_high_gy_per_h"])),
              "Rate at 6 h: %s Gy/h (band %s-%s Gy/h)" % (page_text(p["rate_at_time_gy_per_h"]),
                                                         page_text(p["rate_at_time_band_low_gy_per_h"]),
                                                         page_text(p["rate_at_time_band_high_gy_per_h"])),
              "Dose 1-48 h: %s Gy (band %s-%s Gy)" % (page_text(p["stay_dose_gy"]), page_text(p["stay_dose_band_low_gy"]),
                                                     page_text(p["stay_dose_band_high_gy"]))]
    check(all(w in popup for w in wanted), "metric: the point's popup %r lacks %r"
          % (popup, [w for w in wanted if w not in popup]))
    popup = open_popup(page, "path.contour-1")
    outer = [c for c in contours if c["dose_rate_gy_per_h"] == min(x["dose_rate_gy_per_h"] for x in contours)][0]
    check("0.01 Gy/h contour" in popup and "%s km downwind" % page_text(outer["downwind_km"]) in popup
          and "square kilometres" in popup,
          "metric: the 1 R/HR contour's popup reads %r" % popup)
    check(page.messages() == [], "metric: the console says %r" % page.messages()[:5])
    page.close()
    print("ok: the page in km and Gy")


def check_offline_tiles(browser, binary, outdir):
    """The default tiles with no network: the plume whole, no error shown,
    and nothing on the console but the browser's failed loads of tiles."""
    path = os.path.join(outdir, "offline-tiles.html")
    r = run(binary, "-y", "20", "-f", "html", "--at", "51.5,-0.12", "--bearing", "100")
    with open(path, "wb") as f:
        f.write(r.stdout)
    page = browser.open(path)
    state = page.evaluate(DOM_STATE)
    page.screenshot(os.path.join(outdir, "offline-tiles.png"))
    check(len(state["contours"]) == 8, "offline: %d contour paths" % len(state["contours"]))
    others = page.requests()[1:]
    check(others and all(u.startswith("https://tile.openstreetmap.org/") for u in others),
          "offline: the page asked for %r" % others[:5])
    check(all(m.startswith("log error: Failed to load resource: net::ERR_") for m in page.messages()),
          "offline: the console says %r" % [m for m in page.messages() if "Failed to load" not in m][:5])
    check("error" not in state["body"].lower(), "offline: the page shows %r" % state["body"][:300])
    check("OpenStreetMap" in page.evaluate("document.querySelector('.leaflet-control-attribution').textContent"),
          "offline: no OpenStreetMap attribution")
    page.close()


def check_svg_accessible_name(browser, binary, outdir):
    """The drawing as a screen reader meets it: Chromium's accessibility tree
    holds one image, named by the SVG's title and desc together."""
    for name, args in (("svg", ["-y", "20", "--point", "10,1"]), ("svg-sweep", ["-y", "1,100,1000"])):
        r = run(binary, "-q", *args, "-f", "svg")
        path = os.path.join(outdir, name + ".svg")
        with open(path, "wb") as f:
            f.write(r.stdout)
        root = ElementTree.fromstring(r.stdout)
        wanted = " ".join(" ".join(root.find(SVG + tag).text.split()) for tag in ("title", "desc"))
        page = browser.open(path, ready="document.readyState === 'complete'")
        images = [n for n in page.accessibility_tree()
                  if n.get("role", {}).get("value") == "image" and not n.get("ignored")]
        names = [n.get("name", {}).get("value") for n in images]
        check(names == [wanted], "%s: Chromium names the images %r, not %r" % (name, names, wanted[:120]))
        check(page.messages() == [], "%s: the console says %r" % (name, page.messages()[:5]))
        page.close()
    print("ok: the drawing's accessible name is its title and its desc")


def check_refusals(binary):
    for args, words in [
        (["-f", "html"], "needs --at"),
        (["-f", "svg", "--tiles", "none"], "--tiles is for the map page"),
        (["-f", "html", "--at", "1,2", "--tiles", ""], "--tiles ''"),
        (["-f", "html", "--at", "1,2", "-y", "30"], "one scenario"),
    ]:
        r = run(binary, "-y", "20", *args)
        lines = r.stderr.decode().splitlines()
        check(r.returncode == 2 and lines and words in lines[0] and r.stdout == b"",
              "%r: status %d, %r" % (args, r.returncode, lines))


def leaflet_dir(binary):
    """The Leaflet folder the program was built with, from its build's cache."""
    cache = os.path.join(os.path.dirname(binary), "CMakeCache.txt")
    if os.path.exists(cache):
        for line in open(cache):
            if line.startswith("KESTRAVO_LEAFLET_DIR:"):
                return line.split("=", 1)[1].strip()
    return "/usr/share/javascript/leaflet"


def check_without_leaflet(binary):
    """With the Leaflet folder hidden (an empty file system mounted over it,
    in a mount namespace of the test's own: root only), the page is refused
    in one line naming the package, status 1, and nothing written."""
    if os.geteuid() != 0 or not shutil.which("unshare"):
        print("skipped: the page without Leaflet needs root for a mount namespace")
        return
    folder = leaflet_dir(binary)
    r = subprocess.run(["unshare", "--mount", "--propagation", "private", "sh", "-c",
                        'mount -t tmpfs none "$1" && shift && exec "$@"', "sh", folder,
                        binary, "-y", "20", "-f", "html", "--at", "1,2"],
                       stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
    lines = r.stderr.decode().splitlines()
    check(r.returncode == 1 and len(lines) == 1 and "libjs-leaflet" in lines[0] and r.stdout == b"",
          "without Leaflet: status %d, %r" % (r.returncode, lines))
    print("ok: without Leaflet: %s" % (lines[:1],))


def main():
    binary = os.path.abspath(sys.argv[1])
    if browserlib.chromium_path() is None:
        print("FAIL: chromium is missing (scripts/install-deps.sh test installs it)")
        return 1
    outdir = os.environ.get("KESTRAVO_TEST_OUTPUT") or os.path.join(os.path.dirname(binary), "test-output")
    outdir = os.path.join(outdir, "map_page")
    os.makedirs(outdir, exist_ok=True)
    with browserlib.Browser() as browser:
        for case in CASES:
            check_page(browser, binary, case, outdir)
        check_offline_tiles(browser, binary, outdir)
        check_clock(browser, binary, outdir)
        check_units(browser, binary, outdir)
        check_svg_accessible_name(browser, binary, outdir)
    check_refusals(binary)
    check_without_leaflet(binary)
    return report("map page", failures)


if __name__ == "__main__":
    sys.exit(main())
