"""What every contour of the program's maps must hold, judged with the GIS
ecosystem's own reader (shapely) and this module's great-circle figures:

- each ring closed, counter-clockwise, its positions within -180..180 and
  -90..90, and the polygon valid (shapely's is_valid: no crossing, no
  touching pieces);
- the farthest point from ground zero at the contour's downwind distance,
  or, for a contour longer than the map can hold, at the map's limit, within
  0.1 %; where the tip is not cut, in the direction of the fallout (0.5 deg).

The Debian packages of shapely and GDAL install for Debian's own python3;
`use_debian_python` starts the script again under it when the interpreter
that runs it lacks them.
"""

import math
import os
import sys

EARTH_KM = 6371.0088
KM_PER_MILE = 1.609344
ANTIPODE_MILES = math.pi * EARTH_KM / KM_PER_MILE
MAP_LIMIT_MILES = 0.999 * ANTIPODE_MILES
DEBIAN_PYTHON = "/usr/bin/python3"


def use_debian_python(*modules):
    """Imports the modules, or runs this script again under Debian's python3
    when they are missing here and that one is another interpreter."""
    try:
        for m in modules:
            __import__(m)
    except ImportError:
        if os.path.exists(DEBIAN_PYTHON) and os.path.realpath(sys.executable) != os.path.realpath(DEBIAN_PYTHON) \
                and not os.environ.get("KESTRAVO_REEXEC"):
            os.environ["KESTRAVO_REEXEC"] = "1"
            os.execv(DEBIAN_PYTHON, [DEBIAN_PYTHON, *sys.argv])
        raise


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


def polygons_of(geometry):
    return [geometry["coordinates"]] if geometry["type"] == "Polygon" else geometry["coordinates"]


def holds(figures, lat, lon, bearing, at_lat, at_lon):
    """Whether the contour (downwind, width, GZ width in miles), set down at
    ground zero with the fallout towards the bearing, holds a point."""
    downwind, width, gz_width = figures
    d = distance_miles(lat, lon, at_lat, at_lon)
    if d > min(downwind, MAP_LIMIT_MILES):
        return False
    theta = math.radians(bearing - initial_bearing(lat, lon, at_lat, at_lon)) if d > 0 else 0
    x, y = d * math.cos(theta), d * math.sin(theta)
    a, b = downwind / 2, width / 2
    return d <= gz_width / 2 or (b > 0 and ((x - a) / a) ** 2 + (y / b) ** 2 <= 1)


def contour_problems(geometry, lat, lon, bearing, figures, decimals=6):
    """What is wrong with one contour's geometry (an empty list when
    nothing); figures: its downwind distance, width and GZ width in miles;
    decimals: those of the map's coordinates, whose grid the distance may
    miss by a step. A contour that holds both poles has no polygon on a
    flat map."""
    from shapely.geometry import shape
    from shapely.validation import explain_validity

    problems = []
    downwind = figures[0]
    polygons = polygons_of(geometry)
    both_poles = holds(figures, lat, lon, bearing, 90, 0) and holds(figures, lat, lon, bearing, -90, 0)
    if both_poles or not polygons:
        return [] if both_poles and not polygons else ["no polygon" if polygons == [] else "a polygon around both poles"]
    farthest = (0, None)
    for polygon in polygons:
        if len(polygon) != 1:
            problems.append("%d rings in a polygon" % len(polygon))
        ring = polygon[0]
        if len(ring) < 4 or ring[0] != ring[-1]:
            problems.append("a ring not closed")
        if ring_area(ring) <= 0:
            problems.append("a ring not counter-clockwise")
        outside = [p for p in ring if not (-180 <= p[0] <= 180 and -90 <= p[1] <= 90)]
        if outside:
            problems.append("positions out of range, e.g. %r" % (outside[0],))
        for x, y in ring:
            d = distance_miles(lat, lon, y, x)
            if d > farthest[0]:
                farthest = (d, (x, y))
    s = shape(geometry)
    if not s.is_valid:
        problems.append("invalid: " + explain_validity(s))
    cut = downwind > MAP_LIMIT_MILES
    reach = MAP_LIMIT_MILES if cut else downwind
    d, tip = farthest
    grid_miles = 10.0 ** -decimals * math.pi / 180 * EARTH_KM / KM_PER_MILE
    if abs(d - reach) > 1e-3 * reach + 2 * grid_miles:
        problems.append("reaches %.2f mi, not %.2f%s" % (d, reach, " (the cut)" if cut else ""))
    elif not cut and downwind > 1e-6 and 89.999 > abs(lat):
        off = (initial_bearing(lat, lon, tip[1], tip[0]) - bearing + 180) % 360 - 180
        if abs(off) > 0.5:
            problems.append("tip %+.2f deg off the bearing" % off)
    return problems
