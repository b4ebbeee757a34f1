#!/usr/bin/env bash
# Builds the Debian packages of KESTRAVO: a Release build in a clean build
# directory of its own, with Debian's build flags and the prefix /usr, packed
# by CPack's DEB generator (cmake/Packaging.cmake) into
#   kestravo_VERSION_ARCH.deb          the program
#   libkestravo-dev_VERSION_ARCH.deb   the C++ library, headers, pkg-config and CMake files
#   python3-kestravo_VERSION_ARCH.deb  the Python module (when pybind11 and numpy are there)
# in dist/. Progress goes to standard error; the packages' paths, one a line
# in that order, are the only lines on standard output.
#
#   scripts/package.sh
# Environment: KESTRAVO_PACKAGE_BUILD_DIR (default build-package, emptied
# first), KESTRAVO_PACKAGE_DIST_DIR (default dist).
set -euo pipefail
cd "$(dirname "$0")/.."
exec 3>&1 1>&2
# Whatever the caller's umask, what the build and CPack make is readable by all.
umask 022
scripts/install-deps.sh package
build="${KESTRAVO_PACKAGE_BUILD_DIR:-build-package}"
dist="${KESTRAVO_PACKAGE_DIST_DIR:-dist}"
arch="$(dpkg --print-architecture)"

rm -rf "$build"
# The flags of a Debian package build, with every hardening feature; the
# build type gives the optimisation, and the debugging information would be
# stripped anyway.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all DEB_CXXFLAGS_MAINT_STRIP="-g -O2"
CXXFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)" \
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTRAVO_TESTS=OFF \
    -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build "$build"
(cd "$build" && cpack -G DEB >/dev/null)

mkdir -p "$dist"
for name in kestravo libkestravo-dev python3-kestravo; do
  debs=("$build/${name}_"*"_$arch.deb")
  if [ ! -f "${debs[0]}" ] && [ "$name" = python3-kestravo ]; then
    continue  # the configure said why the module was left out
  fi
  if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
    echo "package.sh: expected one ${name}_VERSION_${arch}.deb in $build, found: ${debs[*]}" >&2
    exit 1
  fi
  mv -f "${debs[0]}" "$dist/"
  echo "$(cd "$dist" && pwd)/$(basename "${debs[0]}")" >&3
done
