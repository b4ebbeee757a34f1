# Run by CPack (CPACK_PRE_BUILD_SCRIPTS) on its staging tree before the
# packages are made: what Debian's policy asks of a package beyond the plain
# installation. CPack stages each component in a folder of its own
# (program/, dev/, python/). Programs are stripped as Debian's own packages
# are (dh_strip): whole for programs, their unneeded symbols for shared
# objects (the Python module, the program's private geodesy), debugging information alone for static libraries. Each package
# gets the copyright file and the changelog in its own documentation folder;
# manual pages and the changelog are compressed with "gzip -9n", which
# leaves the time out of the compressed file.
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "failed: ${ARGN}")
  endif()
endfunction()

set(strip "${CPACK_KESTRAVO_STRIP}" --remove-section=.comment --remove-section=.note)
foreach(component package IN ZIP_LISTS CPACK_KESTRAVO_COMPONENTS CPACK_KESTRAVO_PACKAGES)
  set(root "${CPACK_TEMPORARY_DIRECTORY}/${component}${CPACK_PACKAGING_INSTALL_PREFIX}")
  if(NOT IS_DIRECTORY "${root}")
    continue()
  endif()
  file(GLOB programs "${root}/${CPACK_KESTRAVO_BINDIR}/*")
  foreach(program IN LISTS programs)
    run(${strip} "${program}")
  endforeach()
  file(GLOB_RECURSE modules "${root}/${CPACK_KESTRAVO_PYTHON_DIR}/*.so" "${root}/${CPACK_KESTRAVO_GEODESY_DIR}/*.so")
  foreach(module IN LISTS modules)
    run(${strip} --strip-unneeded "${module}")
    file(CHMOD "${module}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  endforeach()
  file(GLOB archives "${root}/${CPACK_KESTRAVO_LIBDIR}/*.a")
  foreach(archive IN LISTS archives)
    run(${strip} --strip-debug --enable-deterministic-archives "${archive}")
  endforeach()

  set(doc "${root}/${CPACK_KESTRAVO_DOCDIR}/${package}")
  file(COPY "${CPACK_KESTRAVO_DEBIAN_FILES}/copyright" "${CPACK_KESTRAVO_DEBIAN_FILES}/changelog"
    DESTINATION "${doc}" FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  file(GLOB_RECURSE pages "${root}/${CPACK_KESTRAVO_MANDIR}/man*/*.[1-9]")
  foreach(file IN LISTS pages ITEMS "${doc}/changelog")
    run(gzip -9nf "${file}")
  endforeach()
  if(package STREQUAL "kestravo")
    file(COPY "${CPACK_KESTRAVO_LINTIAN_OVERRIDES}" DESTINATION "${root}/share/lintian/overrides"
      FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    set(overrides "${root}/share/lintian/overrides/kestravo")
    file(RENAME "${root}/share/lintian/overrides/lintian-overrides" "${overrides}")
    # An override is for what the program holds: the word "warnin" is there
    # only where the compiler stored the first bytes of "kestravo: warning: "
    # on their own (g++ does, clang does not), and lintian calls an override
    # it finds no use for a mismatch. So it goes where the program has none.
    file(STRINGS "${root}/${CPACK_KESTRAVO_BINDIR}/kestravo" split REGEX "(^|[^A-Za-z])warnin$")
    if(NOT split)
      file(STRINGS "${overrides}" lines)
      list(FILTER lines EXCLUDE REGEX "warnin([^g]|$)|\"kestravo: warning: \" as one$")
      list(JOIN lines "\n" kept)
      file(WRITE "${overrides}" "${kept}\n")
    endif()
  endif()
endforeach()

# The directories were made with the caller's umask.
file(GLOB_RECURSE entries LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(entry IN LISTS entries)
  if(IS_DIRECTORY "${entry}")
    file(CHMOD "${entry}" PERMISSIONS
      OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endif()
endforeach()
