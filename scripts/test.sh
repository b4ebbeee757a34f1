#!/usr/bin/env bash
# Builds KESTRAVO and runs every test. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
build=${KESTRAVO_BUILD_DIR:-build}
# Tests on even where the README's build command turned them off.
cmake -S . -B "$build" -G Ninja -DKESTRAVO_TESTS=ON ${KESTRAVO_CMAKE_ARGS:-} >/dev/null
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
