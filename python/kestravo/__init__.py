"""kestravo: idealized nuclear detonation effects and early fallout.

The figures of one surface burst by the closed-form scaling laws of its
yield (The Effects of Nuclear Weapons, 1977): the eight idealized early
fallout dose-rate contours (3000 down to 1 R/hr at one hour), the twelve
prompt-dose distances, fireball, blast, thermal, cloud and crater figures,
and the fallout over time, at a place and in a shelter (chapter 9). They
are the figures of the command line `kestravo`, computed by the same
library, figure by figure.

    >>> import numpy as np, kestravo
    >>> a = kestravo.assess(20)                          # 20 kt at 15 mph
    >>> float(a["downwind_miles"][7])                    # the 1 R/hr contour
    154.00097...
    >>> sweep = kestravo.assess(np.geomspace(1, 1000, 50), np.array([[8], [15], [30]]))
    >>> sweep["downwind_miles"].shape                    # 3 winds x 50 yields x 8 contours
    (3, 50, 8)

Functions:
    assess(yield_kt, windspeed_mph=15, **options)   every figure, as numpy arrays
                                                     (units="metric", dose_unit="gy" as on the command line)
    geojson(yield_kt, windspeed_mph=15, **options)  the plume on the map, a GeoJSON dict
    svg(yield_kt, windspeed_mph=15, **options)      the plume drawn to scale, SVG text
    meanings(**like)                                 what each figure means

The options are the scenario files' keys (kestravo --help lists them):
lat, lon, bearing_deg (ground zero on the map, and where the fallout
travels), time_h, stay_start_h and stay_end_h, dose_limit_rad,
stay_for_h (the earliest entry for a stay that long within dose_limit_rad)
and rate_below_r_per_hr (when the rate falls below it), fission_fraction, terrain_factor, shelter (a name such as "basement", or a
protection factor), point_downwind_miles and point_crosswind_miles, or
point_lat and point_lon. Every number may be a numpy array: the arrays are
broadcast together, and each answer's arrays take the broadcast shape.

A value the command line refuses raises ValueError with its one-line
message ("yield_kt '0': not above 0; ..."). The contours are idealized
patterns (a real pattern is irregular), and above 200 kt the weapon must
have a fusion component and the fallout is severely overestimated
(fusion_warning). A missing figure is NaN: meanings() says what it means
for each, and it never means that a place is safe.
"""

import numpy as np

from . import _kestravo
from ._kestravo import __version__

__all__ = ["assess", "geojson", "svg", "meanings", "__version__"]

# The scenario files' keys the functions take beside the yield and the
# windspeed; shelter is a word or a protection factor, the others numbers.
_NUMBER_KEYS = ("lat", "lon", "bearing_deg", "time_h", "stay_start_h", "stay_end_h", "dose_limit_rad",
                "stay_for_h", "rate_below_r_per_hr",
                "fission_fraction", "terrain_factor", "point_downwind_miles", "point_crosswind_miles",
                "point_lat", "point_lon")


def _given(yield_kt, windspeed_mph, options):
    """The given fields broadcast together: (shape, {key: flat float64 array}, shelter)."""
    unknown = sorted(set(options) - set(_NUMBER_KEYS) - {"shelter"})
    if unknown:
        raise TypeError(f"unknown option {unknown[0]!r} (the keys are those of kestravo --help)")
    shelter = options.get("shelter")
    if shelter is not None and not isinstance(shelter, str):
        shelter = _number_text(shelter)
    given = {"yield_kt": yield_kt, "windspeed_mph": windspeed_mph}
    given.update({k: v for k, v in options.items() if k != "shelter" and v is not None})
    if ("lat" in given) != ("lon" in given):
        raise ValueError("lat and lon go together: ground zero on the map")
    if "bearing_deg" in given and "lat" not in given:
        raise ValueError("bearing_deg needs lat and lon: ground zero on the map")
    arrays = [np.asarray(v, dtype=np.float64) for v in given.values()]
    shaped = np.broadcast_arrays(*arrays)
    shape = shaped[0].shape if shaped else ()
    flat = {k: np.ascontiguousarray(a).reshape(-1) for k, a in zip(given, shaped)}
    return shape, flat, shelter


def _number_text(value):
    """A protection factor as the command line takes it."""
    number = float(value)
    return repr(int(number)) if number.is_integer() and abs(number) < 1e16 else repr(number)


def assess(yield_kt, windspeed_mph=15, *, units="us", dose_unit="rad", **options):
    """Every figure of the scenarios, as a dict of numpy arrays.

    yield_kt       the yield, kilotons: 0 < yield_kt < 200000
    windspeed_mph  the effective windspeed, miles per hour: 8 to 45 (0: 15)
    options        lat, lon, bearing_deg, time_h, stay_start_h, stay_end_h,
                   dose_limit_rad, stay_for_h, rate_below_r_per_hr,
                   fission_fraction, terrain_factor, shelter,
                   point_downwind_miles, point_crosswind_miles, point_lat,
                   point_lon: the scenario files' keys

    Numbers may be arrays, broadcast together to one shape S. The keys are
    the command line's JSON keys, with "point_", "shelter_" and "prompt_"
    before those of its point, shelter and prompt_dose objects (as its CSV
    columns have them). Each value is an array of shape S, then 8 for a
    contour's figure (3000 R/hr first) or 12 for a prompt dose's (18000 rad
    first), then 2 for a [low, high] band. Numbers are float64 (NaN where
    the JSON has null), marks bool, words str. The arrays hold the same
    figures as the JSON, exactly: a single-precision law's figure widened.

    units="metric" gives lengths, heights and speeds in km, m and km/h, and
    dose_unit="gy" rates and doses in Gy/h and Gy (1 R taken as 1 rad =
    0.01 Gy), as the command line's --units and --dose-unit, with the keys
    saying so ("downwind_km"); the options stay in the scenario files'
    units (mph, miles, rad), as the command line's scenario files do.

    Raises ValueError for a value the command line refuses, with its line.
    The computation runs without the GIL, so threads compute at once.
    """
    shape, flat, shelter = _given(yield_kt, windspeed_mph, options)
    columns = _kestravo.assess_columns(flat, shelter, units, dose_unit)
    return {key: values.reshape(shape + values.shape[1:]) for key, values in columns.items()}


def _scalar(yield_kt, windspeed_mph, options):
    shape, flat, shelter = _given(yield_kt, windspeed_mph, options)
    if shape != ():
        raise ValueError("a map or a drawing is of one scenario: give scalars")
    return flat, shelter


def geojson(yield_kt, windspeed_mph=15, **options):
    """The plume on the map as a GeoJSON FeatureCollection (a dict): the
    command line's --format geojson. lat and lon (ground zero) are needed;
    bearing_deg is where the fallout travels (90, east, when not given).
    Positions are on the WGS84 ellipsoid, along its geodesics."""
    import json
    return json.loads(_kestravo.geojson_text(*_scalar(yield_kt, windspeed_mph, options)))


def svg(yield_kt, windspeed_mph=15, **options):
    """The plume drawn to scale, wind to the right, as SVG text: the command
    line's --format svg."""
    return _kestravo.svg_text(*_scalar(yield_kt, windspeed_mph, options))


def meanings(yield_kt=20, windspeed_mph=15, *, units="us", dose_unit="rad", **options):
    """{key: (meaning, what a missing value means)} for the figures assess
    gives for such options and units (the second is "" for a figure never
    missing)."""
    shape, flat, shelter = _given(yield_kt, windspeed_mph, options)
    first = {k: v[:1] for k, v in flat.items()}
    return _kestravo.figure_meanings(first, shelter, units, dose_unit)
