#!/usr/bin/env bash
# Builds the Debian package of KESTRAVO: a Release build in a clean build
# directory of its own, with Debian's build flags, packed by CPack's DEB
# generator (cmake/Packaging.cmake). Progress goes to standard error; the
# package's path, dist/kestravo_VERSION_ARCH.deb, is the last line printed
# and the only one on standard output.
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
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTRAVO_TESTS=OFF >/dev/null
cmake --build "$build" --target kestravo
(cd "$build" && cpack -G DEB >/dev/null)

debs=("$build"/kestravo_*_"$arch".deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  echo "package.sh: expected one kestravo_VERSION_${arch}.deb in $build, found: ${debs[*]}" >&2
  exit 1
fi
mkdir -p "$dist"
mv -f "${debs[0]}" "$dist/"
echo "$(cd "$dist" && pwd)/$(basename "${debs[0]}")" >&3
