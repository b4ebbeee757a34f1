"""The Python module against the C++ library computing alone, in one run:
every figure of 10^6 scenarios (yields from 1 to 1000 kt on a logarithmic
scale, 15 mph) from a numpy array to numpy arrays by kestravo.assess, and the
same scenarios through the library's FigureTable in C++
(kestravo_library_bench). Prints both times, the best of three each, and
their ratio against its target (the module within 1.5x).

    /usr/bin/python3 bench/python_bench.py BUILD_DIR [N]
"""
import os
import subprocess
import sys
import time


def main():
    build = os.path.abspath(sys.argv[1])
    n = int(sys.argv[2]) if len(sys.argv) > 2 else 1_000_000
    sys.path.insert(0, os.path.join(build, "python"))
    import numpy as np
    import kestravo

    yields = np.geomspace(1, 1000, n)
    module = []
    for _ in range(3):
        start = time.perf_counter()
        answers = kestravo.assess(yields)
        module.append(time.perf_counter() - start)
        del answers
    alone = []
    for _ in range(3):
        shown = subprocess.run([os.path.join(build, "kestravo_library_bench"), str(n)], capture_output=True,
                               text=True, check=True)
        alone.append(float(shown.stdout.split()[0]))
    ratio = min(module) / min(alone)
    print(f"  {n} scenarios, every figure: module {min(module):.3f} s (numpy to numpy), "
          f"C++ alone {min(alone):.3f} s: {ratio:.2f}x (target <= 1.5: {'ok' if ratio <= 1.5 else 'OVER'})")


if __name__ == "__main__":
    main()
