#!/usr/bin/env python3
"""Counts, over random cases, the maps whose contours hold every rule of
tests/scripts/maplib.py (shapely validity, -180..180, the distance or the
cut), by regime, and the bytes the maps take.

    python3 bench/map_cases.py PATH_TO_kestravo [CASES] [SEED] [--precision N]

The regimes: "polar cut" (74 to 200 megatons at 35 to 45 mph, ground zero
within 5 degrees of a pole: the contours cut short of the antipode around a
pole) and "any" (yield log-uniform from 1 kiloton to 200 megatons, wind 8 to
45 mph, ground zero uniform on the sphere, any bearing). The first faulty
cases are printed as command lines.
"""

import json
import math
import os
import random
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "tests", "scripts"))
import maplib  # noqa: E402

maplib.use_debian_python("shapely", "geographiclib")


def polar(rng):
    lat = rng.uniform(85, 90) * rng.choice((1, -1))
    return rng.uniform(74000, 199999), rng.uniform(35, 45), lat, rng.uniform(-180, 180), rng.uniform(0, 360)


def anywhere(rng):
    lat = math.degrees(math.asin(rng.uniform(-1, 1)))
    return (10 ** rng.uniform(0, math.log10(199999)), rng.uniform(8, 45), lat, rng.uniform(-180, 180),
            rng.uniform(0, 360))


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--precision")]
    precision = [a.split("=", 1)[1] for a in sys.argv[1:] if a.startswith("--precision=")]
    binary = args[0]
    cases = int(args[1]) if len(args) > 1 else 1000
    rng = random.Random(int(args[2]) if len(args) > 2 else 19)
    for regime, draw in (("polar cut", polar), ("any", anywhere)):
        bad, sizes, shown = 0, [], 0
        for _ in range(cases):
            y, w, lat, lon, bearing = draw(rng)
            argv = ["-y", "%.6g" % y, "-w", "%.4g" % w, "--at", "%.6f,%.6f" % (lat, lon), "--bearing",
                    "%.4f" % bearing, "-f", "geojson"] + ["--precision=" + p for p in precision]
            r = subprocess.run([binary, *argv], capture_output=True, timeout=60)
            doc = json.loads(r.stdout)
            sizes.append(len(r.stdout))
            problems = []
            for f in doc["features"]:
                p = f["properties"]
                if f["geometry"]["type"] == "Point" or p.get("kind", "contour") != "contour":
                    continue
                # Read back as the map wrote them.
                lat_r, lon_r = float(argv[5].split(",")[0]), float(argv[5].split(",")[1])
                for problem in maplib.contour_problems(f["geometry"], lat_r, lon_r, float(argv[7]), (
                        p["downwind_miles"], p["width_miles"], p["gz_width_miles"])):
                    problems.append("%s: %s" % (p["name"], problem))
            if problems:
                bad += 1
                if shown < 5:
                    shown += 1
                    print("  kestravo %s\n    %s" % (" ".join(argv), "; ".join(problems[:3])))
        print("%-10s %d of %d maps with every contour sound; %.1f KB per map on average, %.1f KB at most"
              % (regime, cases - bad, cases, sum(sizes) / len(sizes) / 1000, max(sizes) / 1000))


if __name__ == "__main__":
    main()
