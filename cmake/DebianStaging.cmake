# Run by CPack (CPACK_PRE_BUILD_SCRIPTS) on its staging tree before the
# package is made: what Debian's policy asks of a package beyond the plain
# installation. Programs are stripped as Debian's own packages are; manual
# pages and the changelog are compressed with "gzip -9n", which leaves the
# time out of the compressed file.
set(root "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(doc "${root}/${CPACK_KESTRAVO_DOCDIR}")

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "failed: ${ARGN}")
  endif()
endfunction()

file(GLOB programs "${root}/${CPACK_KESTRAVO_BINDIR}/*")
foreach(program IN LISTS programs)
  run("${CPACK_KESTRAVO_STRIP}" --remove-section=.comment --remove-section=.note "${program}")
endforeach()

file(COPY "${CPACK_KESTRAVO_DEBIAN_FILES}/copyright" "${CPACK_KESTRAVO_DEBIAN_FILES}/changelog"
  DESTINATION "${doc}" FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
# What lintian is told to pass over, each with its reason.
file(COPY "${CPACK_KESTRAVO_LINTIAN_OVERRIDES}" DESTINATION "${root}/share/lintian/overrides"
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(RENAME "${root}/share/lintian/overrides/lintian-overrides" "${root}/share/lintian/overrides/kestravo")
file(GLOB_RECURSE pages "${root}/${CPACK_KESTRAVO_MANDIR}/man*/*.[1-9]")
foreach(file IN LISTS pages ITEMS "${doc}/changelog")
  run(gzip -9nf "${file}")
endforeach()

# The directories were made with the caller's umask.
file(GLOB_RECURSE entries LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(entry IN LISTS entries)
  if(IS_DIRECTORY "${entry}")
    file(CHMOD "${entry}" PERMISSIONS
      OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endif()
endforeach()
