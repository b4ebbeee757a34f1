#!/usr/bin/env bash
# Installs, from Debian's packages, what one kind of work needs; does nothing
# for what is already there.
#
#   scripts/install-deps.sh GROUP...
#     build    the program and the library (the README's first command)
#     test     the build and every test (scripts/test.sh), the package test too
#     unit     the build and the unit tests alone (scripts/test.sh --unit)
#     fuzz     the libFuzzer targets (fuzz/run.sh)
#     bench    the benchmarks and the measuring script (bench/measure.sh)
#     package  the Debian package (scripts/package.sh)
#     record   the key recordings of real terminals (tests/terminal/keys/record.sh)
set -euo pipefail
[ $# -gt 0 ] || { sed -n '2,12s/^# \{0,1\}//p' "$0" >&2; exit 2; }

need=()
# need_command COMMAND PACKAGE: PACKAGE unless COMMAND is on the PATH.
need_command() { command -v "$1" >/dev/null || need+=("$2"); }
# need_file PATTERN PACKAGE: PACKAGE unless a file matches PATTERN.
need_file() { compgen -G "$1" >/dev/null || need+=("$2"); }

real_terminals() {
  need_command tmux tmux  # GNU screen runs in a tmux pane; the recordings take tmux too
  # st's font, and the face the drawings' labels are measured for.
  need_file /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf fonts-dejavu-core
  need_command Xvfb xvfb
  need_command xdotool xdotool
  need_command xterm xterm
  need_command stterm stterm
  need_command screen screen
  # VTE (xfce4-terminal) on a session bus of its own, its text read over the
  # accessibility bus with the system's Python; kitty.
  need_command xfce4-terminal xfce4-terminal
  need_command dbus-daemon dbus-daemon
  need_command dbus-update-activation-environment dbus-bin
  need_file /usr/libexec/at-spi-bus-launcher at-spi2-core
  need_file '/usr/lib/python3/dist-packages/pyatspi/__init__.py' python3-pyatspi
  need_command kitty kitty
}

# The Python module: pybind11 and numpy for Debian's own Python.
python_module() {
  need_file /usr/include/python3*/Python.h python3-dev
  need_file /usr/include/pybind11/pybind11.h pybind11-dev
  need_file /usr/lib/python3/dist-packages/numpy/__init__.py python3-numpy
}

build_tools() {
  need_command cmake cmake
  need_command ninja ninja-build
  need_command g++ g++
  need_command python3 python3
  # The map's geodesics on the WGS84 ellipsoid.
  need_file /usr/include/GeographicLib/Geodesic.hpp libgeographiclib-dev
  # Boost.Math's root finding, for the fallout laws.
  need_file /usr/include/boost/math/tools/roots.hpp libboost-dev
}

for group in "$@"; do
  case "$group" in
    build)
      build_tools
      ;;
    test)
      build_tools
      need_command tmux tmux
      need_file /usr/include/gtest/gtest.h libgtest-dev
      # The public answer's test reads the program's JSON.
      need_file /usr/include/nlohmann/json.hpp nlohmann-json3-dev
      need_command clang-format clang-format
      # The install and package tests: packing, checking, the manual page.
      need_command dpkg-shlibdeps dpkg-dev
      need_command lintian lintian
      need_command pkg-config pkgconf
      # The packages installed into a root of their own, from Debian's registry.
      need_command debootstrap debootstrap
      python_module
      need_file /usr/lib/python3/dist-packages/pytest/__init__.py python3-pytest
      # The Python module's documented sweep, plotted.
      need_file /usr/lib/python3/dist-packages/matplotlib/__init__.py python3-matplotlib
      need_command man man-db
      # The plume drawings: rendered to pixels and looked at.
      need_command rsvg-convert librsvg2-bin
      # The maps: read by GDAL, judged by shapely, the KML read by fastkml
      # too (modules of Debian's own python3).
      need_command ogr2ogr gdal-bin
      need_file /usr/lib/python3/dist-packages/osgeo/ogr.py python3-gdal
      need_file /usr/lib/python3/dist-packages/shapely/geometry/__init__.py python3-shapely
      need_file /usr/lib/python3/dist-packages/fastkml/kml.py python3-fastkml
      # The maps' distances measured again on WGS84 by another implementation of the geodesics.
      need_file /usr/lib/python3/dist-packages/geographiclib/geodesic.py python3-geographiclib
      # The map page: Leaflet put inline, the page opened in a headless browser.
      need_file /usr/share/javascript/leaflet/leaflet.js libjs-leaflet
      need_command chromium chromium
      # The shell completions: driven in bash with its completion helpers, read by zsh and fish.
      need_file /usr/share/bash-completion/bash_completion bash-completion
      need_command zsh zsh
      need_command fish fish
      # The program in real terminal emulators (tests/scripts/test_real_terminals.py):
      # an X server without a screen, X key events, xterm, st, xfce4-terminal,
      # kitty and GNU screen.
      real_terminals
      ;;
    unit)
      build_tools
      need_file /usr/include/gtest/gtest.h libgtest-dev
      need_file /usr/include/nlohmann/json.hpp nlohmann-json3-dev
      ;;
    record)
      # The key recordings (tests/terminal/keys/record.sh) also take urxvt.
      real_terminals
      need_command urxvt rxvt-unicode
      ;;
    fuzz)
      build_tools
      need_command clang++ clang
      need_file '/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-*.a' libclang-rt-dev
      ;;
    bench)
      build_tools
      need_file /usr/include/benchmark/benchmark.h libbenchmark-dev
      # The shortest float texts of the fmt library, against std::to_chars.
      need_file /usr/include/fmt/format.h libfmt-dev
      # The Python module against the library alone (bench/python_bench.py).
      python_module
      # The instructions of each start (bench/instructions.sh).
      need_command valgrind valgrind
      ;;
    package)
      build_tools
      need_command dpkg-shlibdeps dpkg-dev
      python_module
      need_file /usr/share/javascript/leaflet/leaflet.js libjs-leaflet
      ;;
    *)
      echo "install-deps.sh: unknown group '$group' (build, test, unit, fuzz, bench, package, record)" >&2
      exit 2
      ;;
  esac
done

if [ ${#need[@]} -gt 0 ]; then
  # Each package once, in the order first asked for.
  mapfile -t need < <(printf '%s\n' "${need[@]}" | awk '!seen[$0]++')
  if [ "$(id -u)" = 0 ]; then
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}" >/dev/null
  else
    echo "missing packages: ${need[*]} (install them with apt-get)" >&2
    exit 1
  fi
fi
