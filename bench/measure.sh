#!/usr/bin/env bash
# Builds an optimised KESTRAVO with its benchmark tools, runs the
# benchmarks, then measures the program side by side with what each figure
# is held against, and prints each against its target: bytes written /
# exact bound (<= 1.05), redirected run / /bin/true (<= 2.0), echo / kernel
# echo (<= 1.5), private memory peak (<= 256 KB), resident peak (reported),
# the start against a do-nothing program (<= 1.25 typical run, <= 1.10 for a
# one-scenario JSON report), the command line's streams (writing <= 2x
# computing; memory < 8 MB and within 1 MB of a short run), the Python
# module against the library computing alone (<= 1.5x, bench/python_bench.py);
# also CPU while waiting, the time to the title screen, and the instructions
# of each start (bench/instructions.sh, valgrind).
#
#   bench/measure.sh            (build directory: build-bench, or $KESTRAVO_BENCH_BUILD_DIR;
#                                KESTRAVO_CMAKE_ARGS adds to its configuration)
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
source_dir="$(dirname "$here")"
"$source_dir/scripts/install-deps.sh" bench
build="${KESTRAVO_BENCH_BUILD_DIR:-$source_dir/build-bench}"

cmake -S "$source_dir" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DKESTRAVO_BENCH=ON -DKESTRAVO_TESTS=OFF ${KESTRAVO_CMAKE_ARGS:-} >/dev/null
ninja -C "$build" kestravo kestravo_bench kestravo_spawn_timing kestravo_nothing kestravo_nothing_shared \
  kestravo_stream_bench >/dev/null

echo "== benchmarks (in-memory console) =="
"$build/kestravo_bench" --benchmark_min_time=0.2
echo
echo "== the program in a terminal =="
python3 "$here/measure.py" "$build"
if [ -f "$build/CMakeCache.txt" ] && grep -q '^KESTRAVO_PYTHON_DIR:' "$build/CMakeCache.txt"; then
  ninja -C "$build" kestravo_library_bench kestravo_python >/dev/null
  echo
  echo "== the Python module against the library alone =="
  /usr/bin/python3 "$here/python_bench.py" "$build"
fi
echo
echo "== instructions of each start (valgrind) =="
"$here/instructions.sh" "$build"
