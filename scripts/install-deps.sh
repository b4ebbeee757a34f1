#!/usr/bin/env bash
# Installs, from Debian's packages, what the tests, the fuzz targets and the
# benchmarks need. Does nothing for what is already there.
set -euo pipefail
need=()
command -v cmake >/dev/null || need+=(cmake)
command -v ninja >/dev/null || need+=(ninja-build)
command -v tmux >/dev/null || need+=(tmux)
command -v python3 >/dev/null || need+=(python3)
[ -e /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
[ -e /usr/include/benchmark/benchmark.h ] || need+=(libbenchmark-dev)
command -v clang++ >/dev/null || need+=(clang)
ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1 || need+=(libclang-rt-dev)
command -v dpkg-deb >/dev/null || need+=(dpkg)
# Real terminal emulators for tests/scripts/test_real_terminals.py and the
# key recordings (tests/terminal/keys/record.sh): an X server without a
# screen, X key events, xterm, st, urxvt and GNU screen.
command -v Xvfb >/dev/null || need+=(xvfb)
command -v xdotool >/dev/null || need+=(xdotool)
command -v xterm >/dev/null || need+=(xterm)
command -v stterm >/dev/null || need+=(stterm)
command -v urxvt >/dev/null || need+=(rxvt-unicode)
command -v screen >/dev/null || need+=(screen)
if [ ${#need[@]} -gt 0 ]; then
  if [ "$(id -u)" = 0 ]; then
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}" >/dev/null
  else
    echo "missing packages: ${need[*]} (install them with apt-get)" >&2
    exit 1
  fi
fi
