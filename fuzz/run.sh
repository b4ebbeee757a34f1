#!/usr/bin/env bash
# Builds the libFuzzer targets (if needed) and runs each for SECONDS seconds,
# with a corpus seeded from the tests' cases, then prints the executions of
# each target. Findings are left in the build directory as crash-*, leak-* or
# timeout-* files and make the script fail.
#
#   fuzz/run.sh SECONDS [TARGET...]      (targets: entry_reading number_format
#                                         key_decoder line_editor program
#                                         plume_map command_line)
# Environment: KESTRAVO_FUZZ_BUILD_DIR (default build-fuzz), KESTRAVO_CMAKE_ARGS.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
source_dir="$(dirname "$here")"
seconds="${1:?usage: fuzz/run.sh SECONDS [TARGET...]}"
shift
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(entry_reading number_format key_decoder line_editor program plume_map command_line)
build="${KESTRAVO_FUZZ_BUILD_DIR:-$source_dir/build-fuzz}"
"$source_dir/scripts/install-deps.sh" fuzz

# KESTRAVO_CMAKE_ARGS adds to the configuration (CI: -DKESTRAVO_WERROR=ON).
CC=clang CXX=clang++ cmake -S "$source_dir" -B "$build" -G Ninja \
  -DKESTRAVO_FUZZ=ON -DKESTRAVO_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo ${KESTRAVO_CMAKE_ARGS:-} >/dev/null
ninja -C "$build" $(printf 'fuzz_%s ' "${targets[@]}") >/dev/null

python3 "$here/make_seeds.py" "$build/fuzz/seeds"

# The whole program runs through many screens per input: its inputs are
# capped so each run stays short.
max_len() { case "$1" in program | command_line) echo 1500 ;; number_format) echo 64 ;; plume_map) echo 21 ;; *) echo 600 ;; esac; }

status=0
summary=()
for t in "${targets[@]}"; do
  corpus="$build/fuzz/corpus/$t"
  mkdir -p "$corpus"
  log="$build/fuzz/$t.log"
  echo "fuzzing $t for ${seconds}s ..."
  if ! (cd "$build/fuzz" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
        "./fuzz_$t" -max_total_time="$seconds" -max_len="$(max_len "$t")" -timeout=10 \
        -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$build/fuzz/$t-" "$corpus" "$build/fuzz/seeds/$t" >"$log" 2>&1); then
    status=1
    echo "FINDING in $t: see $log"
    grep -m5 -E 'ERROR|invariant broken|runtime error|Test unit written' "$log" || true
  fi
  runs=$(awk '/stat::number_of_executed_units/ {print $2}' "$log")
  summary+=("$(printf '%-14s %12s executions' "$t" "$runs")")
done
echo
printf '%s\n' "${summary[@]}"
exit $status
