# The documentation every installation gets, and the Debian packages made by
# CPack's DEB generator from the install components (scripts/package.sh
# builds them from a clean Release build):
#   kestravo          the program (component program)
#   libkestravo-dev   the static library, its headers, kestravo.pc and the
#                     CMake package (component dev)
#   python3-kestravo  the Python module, when it is built (component python)
# The packages' version is the project's, from project().

set(KESTRAVO_MAINTAINER "KESTRAVO developers <kestravo@users.noreply.invalid>")

# The README with what it links to, in doc/ beside it as in the source tree.
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT program)
install(FILES doc/model-notes.md doc/keys.md doc/maps.md doc/plume-20kt.svg doc/plume-20kt.png doc/plume-20kt-map.png
              doc/plume-sweep.svg doc/plume-sweep.png doc/plume-20kt.geojson
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/doc COMPONENT program)

# The files only the package carries, made from the project's own at
# configure time: the copyright file, in the machine-readable format, from
# LICENSE (its copyright line, and its text after that as the licence
# paragraph); and the changelog, whose newest entry is the project's version.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
file(READ ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE license_text)
set(license_file_text "${license_text}")
if(NOT license_text MATCHES "Copyright \\(c\\) ([^\n]+)\n\n(.*)$")
  message(FATAL_ERROR "LICENSE: no 'Copyright (c) ...' line followed by the licence text")
endif()
set(KESTRAVO_COPYRIGHT "${CMAKE_MATCH_1}")
string(STRIP "${CMAKE_MATCH_2}" license_text)
# The licence's name, from LICENSE's first line ("MIT License"), for --version.
string(REGEX MATCH "^[^\n]*" KESTRAVO_LICENSE_NAME "${license_file_text}")
string(REGEX REPLACE " License$" "" KESTRAVO_LICENSE_NAME "${KESTRAVO_LICENSE_NAME}")
# Continuation lines of a field start with a blank; an empty line is " .".
string(REPLACE "\n\n" "\n.\n" license_text "${license_text}")
string(REPLACE "\n" "\n " license_text "${license_text}")
set(KESTRAVO_LICENSE_TEXT " ${license_text}")
configure_file(cmake/debian/copyright.in ${CMAKE_BINARY_DIR}/debian/copyright @ONLY)
configure_file(cmake/debian/changelog.in ${CMAKE_BINARY_DIR}/debian/changelog @ONLY)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kestravo)
set(CPACK_PACKAGE_CONTACT "${KESTRAVO_MAINTAINER}")
# Each package's description: its first line is the summary (CPack would put
# CPACK_PACKAGE_DESCRIPTION_SUMMARY, when set, before every one of them).
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL program dev)
# CPack installs each component under DESTDIR with the prefix the packages
# are for, so that what is written at install time (kestravo.pc) names it.
set(CPACK_SET_DESTDIR ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_PREFIX /usr)

set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME kestravo)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PROGRAM_DESCRIPTION "Calculator of idealized nuclear detonation effects, screens and command line
KESTRAVO asks for a weapon yield in kilotons and an effective windspeed in
miles per hour, and shows on fixed 80x25 terminal screens, drawn with box
characters, the idealized early-fallout dose-rate contours, the distances at
which twelve prompt-dose levels are received, and fireball, blast, thermal,
cloud and crater figures, all by fixed scaling laws of the yield.

A menu lets the user enter new inputs, view any result screen again, read
four pages of explanatory text, or quit. With its input or output redirected
it reads keys from a file and writes plain-text snapshots of its screens.

Its command line answers at once, for one scenario, a grid of yields and
windspeeds, or a file or stream of scenarios (CSV or JSON Lines): as the
report screens in text, as JSON, JSON Lines or CSV, as an SVG drawing of the
fallout plume, or as a map of it in GeoJSON, KML or one self-contained HTML
page drawn with the system's Leaflet library. It also gives the fallout
over time, at a place and in a shelter, by the laws of chapter 9 of The
Effects of Nuclear Weapons (1977).")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME libkestravo-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
# A program linking the static library links GeographicLib too.
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "libgeographiclib-dev (>= 2.1)")
set(CPACK_DEBIAN_DEV_DESCRIPTION "Idealized nuclear detonation effects - C++ development files
The laws of KESTRAVO as a C++20 library: the idealized early-fallout
dose-rate contours, the prompt-dose distances and the fireball, blast,
thermal, cloud and crater figures of a surface burst, by fixed scaling laws
of the yield and the effective windspeed.

This package holds the static library, its headers, the pkg-config file
kestravo.pc and the CMake package for find_package(kestravo).")

if(KESTRAVO_PYTHON_MODULE)
  list(APPEND CPACK_COMPONENTS_ALL python)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-kestravo)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_SHLIBDEPS ON)
  # What dh_python3 and dh_numpy3 give a compiled module: the one Python
  # version it is built for, and numpy from the oldest version with the C
  # interface it is built against, of that binary interface.
  string(REGEX MATCH "^([0-9]+)\\.([0-9]+)" python_version "${KESTRAVO_PYTHON_VERSION}")
  math(EXPR next_minor "${CMAKE_MATCH_2} + 1")
  set(python_depends "python3 (<< ${CMAKE_MATCH_1}.${next_minor}), python3 (>= ${python_version}~)")
  if(EXISTS /usr/share/numpy3/versions)
    file(STRINGS /usr/share/numpy3/versions numpy_abi REGEX "^abi ")
    file(STRINGS /usr/share/numpy3/versions numpy_min REGEX "^api-min-version ")
    string(REGEX REPLACE "^abi +" "" numpy_abi "${numpy_abi}")
    string(REGEX REPLACE "^api-min-version +" "" numpy_min "${numpy_min}")
    string(APPEND python_depends ", python3-numpy (>= ${numpy_min}), python3-numpy-abi${numpy_abi}")
  else()
    string(APPEND python_depends ", python3-numpy")
  endif()
  set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS "${python_depends}")
  set(CPACK_DEBIAN_PYTHON_DESCRIPTION "Idealized nuclear detonation effects - Python 3 module
The laws of KESTRAVO as the Python module kestravo, over numpy arrays: the
idealized early-fallout dose-rate contours, the prompt-dose distances and the
fireball, blast, thermal, cloud and crater figures of a surface burst, by
fixed scaling laws of the yield and the effective windspeed.")
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The map page (--format html) puts the system's Leaflet inline when it is
# written: the package uses Debian's rather than carrying a copy.
set(CPACK_DEBIAN_PROGRAM_PACKAGE_DEPENDS "libjs-leaflet (>= 1.7)")
# After CPack has installed the files into its staging tree: strip the
# programs, compress the manual pages, add the copyright file and the
# compressed changelog, make every directory 0755.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/DebianStaging.cmake)
set(CPACK_KESTRAVO_DEBIAN_FILES ${CMAKE_BINARY_DIR}/debian)
set(CPACK_KESTRAVO_STRIP ${CMAKE_STRIP})
set(CPACK_KESTRAVO_BINDIR ${CMAKE_INSTALL_BINDIR})
set(CPACK_KESTRAVO_MANDIR ${CMAKE_INSTALL_MANDIR})
set(CPACK_KESTRAVO_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc)
set(CPACK_KESTRAVO_LIBDIR ${CMAKE_INSTALL_LIBDIR})
set(CPACK_KESTRAVO_GEODESY_DIR ${KESTRAVO_GEODESY_DIR})
set(CPACK_KESTRAVO_PYTHON_DIR ${KESTRAVO_PYTHON_DIR})
# The component each staging folder holds, and its package's name.
set(CPACK_KESTRAVO_COMPONENTS program dev python)
set(CPACK_KESTRAVO_PACKAGES kestravo libkestravo-dev python3-kestravo)
# What lintian is told to pass over in the program's package, each with its reason.
set(CPACK_KESTRAVO_LINTIAN_OVERRIDES ${CMAKE_CURRENT_SOURCE_DIR}/cmake/debian/lintian-overrides)
include(CPack)
