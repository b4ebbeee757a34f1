#!/usr/bin/env bash
# The instructions each start runs, counted by valgrind (callgrind; the
# dynamic loader's work included), a figure that the machine's load does not
# move: the typical run with its input redirected, `kestravo -y 20 -f json`,
# `kestravo --version` and the do-nothing program on the shared C++ library
# (bench/nothing_shared.cpp). Then the libraries the program loads at every
# start, and its writable segment in pages (what the loader's relocations
# make private to each process).
#
#   bench/instructions.sh BUILD_DIR     (bench/measure.sh runs it last)
set -euo pipefail

build="${1:?usage: bench/instructions.sh BUILD_DIR}"
keys="$(cd "$(dirname "$0")/.." && pwd)/tests/scripts/fixtures/typical_run.keys"
log="$(mktemp)"
trap 'rm -f "$log" "$log.out"' EXIT

count() {
  valgrind --tool=callgrind --callgrind-out-file="$log.out" "$@" >/dev/null 2>"$log" || true
  sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$log"
}

nothing=$(count "$build/kestravo_nothing_shared" </dev/null)
printf '%-28s %10s instructions\n' "do-nothing (shared C++)" "$nothing"
while IFS='|' read -r name input args; do
  # shellcheck disable=SC2086
  n=$(count "$build/kestravo" $args <"$input")
  awk -v name="$name" -v n="$n" -v base="$nothing" \
    'BEGIN { printf "%-28s %10d instructions, %.2fx of the do-nothing program\n", name, n, n / base }'
done <<LIST
typical run (redirected)|$keys|
kestravo -y 20 -f json|/dev/null|-y 20 -f json
kestravo --version|/dev/null|--version
LIST
printf 'loaded at every start: %s' "$(readelf -d "$build/kestravo" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | tr '\n' ' ')"
echo
readelf -l -W "$build/kestravo" | while read -r type _offset virtual _physical _file memory flags _align; do
  if [ "$type" = LOAD ] && [[ "$flags" == *W* ]]; then
    start=$((virtual)) end=$((virtual + memory))
    echo "writable segment: $((end - start)) bytes over $(((end - 1) / 4096 - start / 4096 + 1)) pages"
  fi
done
