"""What every contour of the program's maps must hold, judged with the GIS
ecosystem's own reader (shapely) and geodesics on the WGS84 ellipsoid solved
by python3-geographiclib, an implementation apart from the C++ library that
places the map:

- each ring closed, counter-clockwise, its positions within -180..180 and
  -90..90, and the polygon valid (shapely's is_valid: no crossing, no
  touching pieces);
- the farthest point from ground zero at the contour's downwind distance,
  or, for a contour longer than the map can hold, at the map's limit, within
  0.1 %; where the tip is not cut, in the direction of the fallout (0.5 deg).

The Debian packages of shapely, GDAL and geographiclib install for Debian's
own python3;
`use_debian_python` starts the script again under it when the interpreter
that runs it lacks them.
"""

import math
import os
import sys

KM_PER_MILE = 1.609344
METRES_PER_MILE = 1000 * KM_PER_MILE
# WGS84: the equatorial radius and the flattening.
WGS84_A = 6378137.0
WGS84_F = 1 / 298.257223563
# The map carries a contour 0.1 % short of pi times the polar semi-axis,
# where a geodesic along the equator stops being the shortest way; the
# antipode is half a meridian away.
MAP_LIMIT_MILES = 0.999 * math.pi * WGS84_A * (1 - WGS84_F) / METRES_PER_MILE
ANTIPODE_MILES = 2 * 10001965.729313 / METRES_PER_MILE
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


def geodesic(lat1, lon1, lat2, lon2):
    """The shortest geodesic on WGS84: its length in miles and its azimuth at
    the first point, 0 to 360."""
    from geographiclib.geodesic import Geodesic
    g = Geodesic.WGS84.Inverse(lat1, lon1, lat2, lon2)
    return g["s12"] / METRES_PER_MILE, g["azi1"] % 360


def distance_miles(lat1, lon1, lat2, lon2):
    return geodesic(lat1, lon1, lat2, lon2)[0]


def initial_bearing(lat1, lon1, lat2, lon2):
    return geodesic(lat1, lon1, lat2, lon2)[1]


def plane_area(figures, points=20000):
    """The contour's area on the plane in square miles, by shapely: the union
    of its GZ circle and its downwind ellipse (downwind, width and GZ width in
    miles), each a polygon of many points, whose chords leave it short by
    about 1e-8 of the area at the default."""
    from shapely.geometry import Polygon
    downwind, width, gz_width = figures
    a, b, r = downwind / 2, width / 2, gz_width / 2
    turn = [2 * math.pi * k / points for k in range(points)]
    shapes = [Polygon([(r * math.cos(t), r * math.sin(t)) for t in turn])] if r > 0 else []
    if a > 0 and b > 0:
        shapes.append(Polygon([(a + a * math.cos(t), b * math.sin(t)) for t in turn]))
    if not shapes:
        return 0.0
    union = shapes[0] if len(shapes) == 1 else shapes[0].union(shapes[1])
    return union.area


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
    grid_miles = 10.0 ** -decimals * math.pi / 180 * WGS84_A / (1 - WGS84_F) / METRES_PER_MILE
    if abs(d - reach) > 1e-3 * reach + 2 * grid_miles:
        problems.append("reaches %.2f mi, not %.2f%s" % (d, reach, " (the cut)" if cut else ""))
    elif not cut and downwind > 1e-6 and 89.999 > abs(lat):
        off = (initial_bearing(lat, lon, tip[1], tip[0]) - bearing + 180) % 360 - 180
        if abs(off) > 0.5:
            problems.append("tip %+.2f deg off the bearing" % off)
    return problems
