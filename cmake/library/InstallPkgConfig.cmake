# Run by `cmake --install` (and CPack): writes kestravo.pc for the prefix
# being installed to, under DESTDIR when one is set.
set(prefix "${CMAKE_INSTALL_PREFIX}")
set(pc_dir "$ENV{DESTDIR}${prefix}/${KESTRAVO_LIBDIR}/pkgconfig")
message(STATUS "Installing: ${pc_dir}/kestravo.pc")
configure_file("${KESTRAVO_PC_TEMPLATE}" "${pc_dir}/kestravo.pc" @ONLY)
file(CHMOD "${pc_dir}/kestravo.pc" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${pc_dir}/kestravo.pc")
