"""tools/compare-outputs' rules on small pairs of outputs, old against new:
each known change is accepted under its own rule name, and a changed figure
beside it, or a change no rule names, still fails. Builds and runs nothing.

    python3 test_compare_outputs.py [ANY]      (the argument is not used)
"""

import importlib.machinery
import importlib.util
import json
import math
import os

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
loader = importlib.machinery.SourceFileLoader("compare_outputs", os.path.join(ROOT, "tools", "compare-outputs"))
spec = importlib.util.spec_from_loader("compare_outputs", loader)
tool = importlib.util.module_from_spec(spec)
loader.exec_module(tool)


def j(value):
    return json.dumps(value).encode()


CONTOUR = {"dose_rate_r_per_hr": 1, "downwind_miles": 19.322586, "tip_stay_dose_r": 12.5}
NEW_CONTOUR = {"dose_rate_r_per_hr": 1, "downwind_miles": 19.322586, "area_mi2": 40.1, "tip_stay_dose_rad": 12.5}
GZ = [-0.12, 51.5]


def geojson(features, provenance=False):
    out = {"type": "FeatureCollection", "features": [
        {"type": "Feature", "properties": {"kind": "ground_zero"}, "geometry": {"type": "Point", "coordinates": GZ}}
    ] + features}
    if provenance:
        out["kestravo"] = {"version": "1.1.0"}
    return j(out)


def ring(radius_deg, start=0, n=12, scale=1.0):
    pts = [[GZ[0] + scale * radius_deg * math.cos(2 * math.pi * (i + start) / n),
            GZ[1] + scale * radius_deg * math.sin(2 * math.pi * (i + start) / n)] for i in range(n)]
    return [pts + [pts[0]]]


def contour(coordinates):
    return {"type": "Feature", "properties": {"kind": "contour"},
            "geometry": {"type": "Polygon", "coordinates": coordinates}}


def point(flat=False, **props):
    base = {"kind": "point", "downwind_miles": 26.2, "crosswind_miles": -0.9, "distance_miles": 26.25,
            "lat": 51.7, "lon": 0.4, "arrival_h": 0.573}
    if flat:
        base.update(stay_dose_rad_low=946.476, stay_dose_rad_high=2839.4282)
    else:
        base["stay_dose_r"] = [946.476, 2839.4282]
    base.update(props)
    return {"type": "Feature", "properties": base, "geometry": {"type": "Point", "coordinates": [0.4, 51.7]}}


TABLE = ("Place          H+1 rate  Distance  Arrival\n"
         "                   R/HR        mi        h\n"
         "3000 R/HR tip      1050      31.9    0.475\n"
         "* later than 5000 h: the decay law carried past its range.\n")
NEW_TABLE = ("Place          H+1 rate  Distance    Area  Arrival\n"
             "                   R/HR        mi     mi2        h\n"
             "3000 R/HR tip      1050      31.9     111    0.475\n"
             "* later than 5000 h: the decay law carried past its range.\n")

SVG = '<svg xmlns="http://www.w3.org/2000/svg" width="9"><title>T</title><path d="M0 0"/></svg>'
NEW_SVG = ('<svg xmlns="http://www.w3.org/2000/svg" width="9" role="img" aria-labelledby="t d">'
           '<title id="t">T</title><desc id="plume-desc">D</desc><desc id="kestravo-provenance">P</desc>'
           '<path d="M0 0"/><g class="legend"><rect/></g></svg>')

KML_POINT = ('<kml xmlns="http://www.opengis.net/kml/2.2"><Document><Placemark><name>point</name>'
             '<description>{"arrival_h": 0.5, "stay_dose_rad": [1.5, 2.5]}</description>'
             '<ExtendedData><Data name="kind"><value>point</value></Data>%s</ExtendedData>'
             '</Placemark></Document></kml>')
KML_DATA = '<Data name="%s"><value>%s</value></Data>'

# (what, kind, old, new, the rules that explain it or None when it must fail)
CASES = [
    ("identical", "json", j({"a": 1}), j({"a": 1}), set()),
    ("renamed key, area added, provenance", "json", j({"fallout_contours": [CONTOUR]}),
     j({"fallout_contours": [NEW_CONTOUR], "kestravo": {}}), {"renamed-key", "contour-area", "provenance"}),
    ("renamed key whose value changed", "json", j({"dose_limit_r": 100}), j({"dose_limit_rad": 101}), None),
    ("area added outside a contour", "json", j({"yield_kt": 20}), j({"yield_kt": 20, "area_mi2": 3}), None),
    ("provenance inside a contour", "json", j({"c": [{"a": 1}]}), j({"c": [{"a": 1, "kestravo": {}}]}), None),
    ("a key no rule names", "json", j({"a": 1}), j({"a": 1, "b": 2}), None),
    ("a key gone", "json", j({"a": 1, "b": 2}), j({"a": 1}), None),
    ("keys in another order", "json", j({"a": 1, "b": 2}), j({"b": 2, "a": 1}), None),
    ("a double written as its single", "json", j({"x": 19.09076690673828}), j({"x": 19.090767}), {"precision"}),
    ("a figure changed past a single's rounding", "json", j({"x": 19.0907}), j({"x": 19.0908}), None),
    ("a flag turned to a number", "json", j({"x": False}), j({"x": 0}), None),
    ("fallout answers: a pair as its band and its sheltered best and worst", "json",
     j({"point": {"band_low_r_per_hr": 3.5, "stay_dose_r": [6.6, 19.8], "stay_dose_sheltered_r": [0.3, 1.9],
                  "axis_estimate_r_per_hr": None}}),
     j({"point": {"band_low_r_per_hr": 3.5, "estimate_r_per_hr": 10.0, "stay_dose_rad": 18.8,
                  "stay_dose_bound": "exact", "stay_dose_band_low_rad": 6.6, "stay_dose_band_high_rad": 19.8,
                  "stay_dose_sheltered_best_rad": 0.3, "stay_dose_sheltered_worst_rad": 1.9}}),
     {"fallout-answers", "renamed-key"}),
    ("fallout answers: a band's end changed", "json", j({"point": {"stay_dose_r": [6.6, 19.8]}}),
     j({"point": {"stay_dose_rad": 18.8, "stay_dose_band_low_rad": 6.6, "stay_dose_band_high_rad": 20.8}}), None),
    ("an exit never reached, now flagged as past the law's range", "json",
     j({"tip_stay_limit_h": None, "tip_stay_limit_extrapolated": False}),
     j({"tip_stay_limit_h": None, "tip_stay_limit_extrapolated": True}), {"never-reached"}),
    ("an exit that is reached, its flag turned", "json",
     j({"tip_stay_limit_h": 2.5, "tip_stay_limit_extrapolated": False}),
     j({"tip_stay_limit_h": 2.5, "tip_stay_limit_extrapolated": True}), None),
    ("fallout answers' keys outside a contour or a point", "json", j({"yield_kt": 20}),
     j({"yield_kt": 20, "stay_dose_bound": "exact"}), None),
    ("csv columns added", "csv", b"yield_kt,dose_limit_r\n20,100\n",
     b"yield_kt,dose_limit_rad,area_mi2_3000,caveat_one_psi_excess\n20,100,4.5,1\n",
     {"renamed-key", "contour-area", "provenance"}),
    ("csv figure changed", "csv", b"yield_kt,x\n20,1.5\n", b"yield_kt,x\n20,1.6\n", None),
    ("csv column no rule names", "csv", b"yield_kt\n20\n", b"yield_kt,wind\n20,3\n", None),
    ("text page's area column and sentence", "text",
     (tool.AREA_SENTENCE[0] + TABLE).encode(), (tool.AREA_SENTENCE[1] + NEW_TABLE).encode(), {"contour-area"}),
    ("text page's area column holding words", "text", TABLE.encode(),
     NEW_TABLE.replace("     111", "    oops").encode(), None),
    ("text page's figure changed beside the area column", "text", TABLE.encode(),
     NEW_TABLE.replace("0.475", "0.476").encode(), None),
    ("map positions moved within the tolerance", "geojson", geojson([contour(ring(0.5))]),
     geojson([contour(ring(0.5, scale=1.002))], provenance=True), {"wgs84-positions", "provenance"}),
    ("map positions moved past it", "geojson", geojson([contour(ring(0.5))]),
     geojson([contour(ring(0.5, scale=1.02))]), None),
    ("outline sampled from another start", "geojson", geojson([contour(ring(0.5, n=72))]),
     geojson([contour(ring(0.5, start=0.5, n=72))]), {"outline-resampled"}),
    ("outline sampled again but larger", "geojson", geojson([contour(ring(0.5, n=72))]),
     geojson([contour(ring(0.5, start=0.5, n=72, scale=1.03))]), None),
    ("point on the map: WGS84 distances within 1 %, its pair flattened", "geojson", geojson([point()]),
     geojson([point(flat=True, downwind_miles=26.29, crosswind_miles=-0.87, distance_miles=26.31,
                    arrival_h=0.577)]), {"wgs84-point", "flattened-pair", "renamed-key"}),
    ("point on the map: a flattened pair's figure changed", "geojson", geojson([point()]),
     geojson([point(flat=True, stay_dose_rad_high=2840.0)]), None),
    ("point on the map moved 5 %", "geojson", geojson([point()]),
     geojson([point(downwind_miles=27.5)]), None),
    ("drawing's accessibility and provenance", "svg", SVG.encode(), NEW_SVG.encode(),
     {"svg-accessibility", "provenance"}),
    ("drawing's element no rule names", "svg", SVG.encode(), SVG.replace("<path", "<circle/><path").encode(), None),
    ("drawing's path moved", "svg", SVG.encode(), SVG.replace("M0 0", "M0 1").encode(), None),
    ("KML point's data as its description", "kml", (KML_POINT % "").encode(),
     (KML_POINT % (KML_DATA % ("arrival_h", "0.5") + KML_DATA % ("stay_dose_rad_low", "1.5"))).encode(),
     {"kml-point-data"}),
    ("KML point's data against its description", "kml", (KML_POINT % "").encode(),
     (KML_POINT % (KML_DATA % ("arrival_h", "0.6"))).encode(), None),
]


def main():
    wrong = []
    for what, kind, old, new, expected in CASES:
        ledger = tool.Ledger()
        tool.compare(kind, old, new, ledger)
        if expected is None:
            if not ledger.problems:
                wrong.append("%s: accepted under %s" % (what, sorted(ledger.used)))
        elif ledger.problems:
            wrong.append("%s: %s" % (what, ledger.problems))
        elif set(ledger.used) != expected:
            wrong.append("%s: rules %s, not %s" % (what, sorted(ledger.used), sorted(expected)))
    assert not wrong, "\n  ".join(["compare-outputs' rules:"] + wrong)
    print("ok: %d pairs judged as expected" % len(CASES))


if __name__ == "__main__":
    main()
