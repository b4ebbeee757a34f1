#!/usr/bin/env bash
# Builds KESTRAVO and runs its tests. Exits non-zero on any failure.
#
#   scripts/test.sh          every test; as root it first installs what the
#                            tests need from Debian's packages
#   scripts/test.sh --unit   the unit tests and the script tests that need
#                            only the build tools, GoogleTest and python3
#                            (no root, no terminals, no GDAL)
set -euo pipefail
cd "$(dirname "$0")/.."
unit=false
case "${1-}" in
  "") ;;
  --unit) unit=true ;;
  *) sed -n '4,8s/^# \{0,1\}//p' "$0" >&2; exit 2 ;;
esac
[ $# -le 1 ] || { sed -n '4,8s/^# \{0,1\}//p' "$0" >&2; exit 2; }

if $unit; then
  scripts/install-deps.sh unit
elif ! scripts/install-deps.sh test; then
  echo "test.sh: the whole run needs those packages; 'scripts/test.sh --unit' runs the unit tests alone, without root" >&2
  exit 1
fi
build=${KESTRAVO_BUILD_DIR:-build}
# Tests on even where the README's build command turned them off.
cmake -S . -B "$build" -G Ninja -DKESTRAVO_TESTS=ON ${KESTRAVO_CMAKE_ARGS:-} >/dev/null
cmake --build "$build"
if $unit; then
  # A case that needs a tool beyond the build tools is left out, with a note.
  KESTRAVO_UNIT_RUN=1 ctest --test-dir "$build" --output-on-failure -j "$(nproc)" -L '^unit$'
else
  ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
fi
