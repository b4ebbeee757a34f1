# libkestravo: the objects of the pure folders (kestravo_library_part in
# CMakeLists.txt) in one static library, with the public headers of
# include/kestravo/ and what finds it once installed: kestravo.pc for
# pkg-config and the CMake package for find_package(kestravo).
#
# Static only. A shared libkestravo would, by Debian's policy, need a binary
# package of its own named after its SONAME (libkestravo1) with a symbols
# file, and a promise that the binary interface holds from release to
# release. The public API is made of C++ value types (structs of numbers,
# std::vector and std::optional members) whose layout is that interface: a
# new figure in an answer would mean a new SONAME and a new package. What the
# library promises is its source interface, which a static library keeps as
# well; its users (the program, the Python module, researchers' programs)
# lose nothing by linking it in.
get_property(kestravo_parts GLOBAL PROPERTY KESTRAVO_LIBRARY_PARTS)
add_library(kestravo_library STATIC)
foreach(part IN LISTS kestravo_parts)
  target_sources(kestravo_library PRIVATE $<TARGET_OBJECTS:${part}>)
endforeach()
# What the parts link beside each other (GeographicLib) is linked by every
# user of the static library.
foreach(part IN LISTS kestravo_parts)
  get_property(uses GLOBAL PROPERTY KESTRAVO_PART_USES_${part})
  foreach(used IN LISTS uses)
    if(NOT used IN_LIST kestravo_parts)
      target_link_libraries(kestravo_library PUBLIC ${used})
    endif()
  endforeach()
endforeach()
add_library(kestravo::kestravo ALIAS kestravo_library)
set_target_properties(kestravo_library PROPERTIES OUTPUT_NAME kestravo EXPORT_NAME kestravo
                      ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
# Inside the build the program's folders also reach the parts' own headers.
target_include_directories(kestravo_library PUBLIC
  $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}>
  $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}/include>
  $<BUILD_INTERFACE:${CMAKE_BINARY_DIR}/generated/include>
  $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
target_compile_features(kestravo_library PUBLIC cxx_std_20)
# A library built with the sanitizers calls their run-time libraries: a
# program linking it must link them too.
set(KESTRAVO_PC_LIBS_PRIVATE "")
if(KESTRAVO_SANITIZE)
  target_link_options(kestravo_library INTERFACE -fsanitize=address,undefined)
  set(KESTRAVO_PC_LIBS_PRIVATE " -fsanitize=address,undefined")
endif()

configure_file(include/kestravo/Version.h.in ${CMAKE_BINARY_DIR}/generated/include/kestravo/Version.h @ONLY)

set(KESTRAVO_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/kestravo)
install(TARGETS kestravo_library EXPORT kestravoTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)
install(DIRECTORY include/kestravo DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT dev
        FILES_MATCHING PATTERN "*.h")
install(FILES ${CMAKE_BINARY_DIR}/generated/include/kestravo/Version.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/kestravo COMPONENT dev)
# The library's guide, in its package's documentation folder.
install(FILES doc/library.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/libkestravo-dev COMPONENT dev)
install(EXPORT kestravoTargets NAMESPACE kestravo:: DESTINATION ${KESTRAVO_CMAKE_DIR} COMPONENT dev)
include(CMakePackageConfigHelpers)
configure_package_config_file(cmake/library/kestravoConfig.cmake.in
  ${CMAKE_BINARY_DIR}/library/kestravoConfig.cmake INSTALL_DESTINATION ${KESTRAVO_CMAKE_DIR})
# A newer minor version keeps the source interface; a new major may not.
write_basic_package_version_file(${CMAKE_BINARY_DIR}/library/kestravoConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/library/kestravoConfig.cmake ${CMAKE_BINARY_DIR}/library/kestravoConfigVersion.cmake
        DESTINATION ${KESTRAVO_CMAKE_DIR} COMPONENT dev)
# kestravo.pc names the prefix it is installed under, which is known only
# when installing (cmake --install --prefix); a pkg-config file relative to
# its own folder would give -I/usr/include, which breaks the compiler's
# own header order.
install(CODE "set(KESTRAVO_PC_TEMPLATE [[${CMAKE_CURRENT_SOURCE_DIR}/cmake/library/kestravo.pc.in]])
set(KESTRAVO_LIBDIR [[${CMAKE_INSTALL_LIBDIR}]])
set(KESTRAVO_INCLUDEDIR [[${CMAKE_INSTALL_INCLUDEDIR}]])
set(KESTRAVO_VERSION [[${PROJECT_VERSION}]])
set(KESTRAVO_LIBS_EXTRA [[${KESTRAVO_PC_LIBS_PRIVATE}]])
include([[${CMAKE_CURRENT_SOURCE_DIR}/cmake/library/InstallPkgConfig.cmake]])" COMPONENT dev)
