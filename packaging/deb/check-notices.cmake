# The Debian packages' part of the notices test
# (../notices/check-notices.cmake): each package's THIRD-PARTY-NOTICES; its
# copyright file, with a DEP-5 paragraph for each source whose code is in
# the program, and a paragraph for the program, after the others that
# match it, whose License names every license that the notices found for
# its code; and its Static-Built-Using field (written by
# normalize.cmake), which names exactly those sources with their exact
# versions.  Needs "DEBS=<file>|..." and DPKG_DEB.

set(expected_built_using "")
foreach(source IN LISTS sources)
  list(APPEND expected_built_using "${source} (= ${version_${source}})")
endforeach()
string(REPLACE "|" ";" DEBS "${DEBS}")
foreach(deb_name IN LISTS DEBS)
  set(deb "${PACKAGES}/${deb_name}")
  require_package("${deb}")
  set(unpacked "${WORK_DIR}/${deb_name}")
  run("${DPKG_DEB}" --extract "${deb}" "${unpacked}")
  check_notices("${deb_name}" "${unpacked}/usr/${DOCDIR}/THIRD-PARTY-NOTICES")

  file(READ "${unpacked}/usr/${DOCDIR}/copyright" copyright)
  foreach(source IN LISTS sources)
    if(NOT copyright MATCHES "\nFiles: ${source}/[^\n]*\n(  [^\n]*\n)*Copyright: ")
      message(SEND_ERROR "${deb_name}: the copyright file has no paragraph for ${source}, "
        "whose code is in the program")
    endif()
  endforeach()

  notices_components("${NOTICES_DIR}" found)
  list(GET FILES 0 program)
  if(NOT copyright MATCHES "\n\nFiles: usr/${program}\n(Copyright:[^\n]*\n( [^\n]*\n)*)License: ([^\n]*)\n")
    message(SEND_ERROR "${deb_name}: the copyright file has no paragraph for usr/${program}")
  else()
    check_component_licenses("${deb_name}: the License of usr/${program}'s paragraph"
      found dep5 "${CMAKE_MATCH_3}")
  endif()

  execute_process(COMMAND ${dpkg_c_locale} "${DPKG_DEB}" --field "${deb}" Static-Built-Using
    OUTPUT_VARIABLE built_using OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  string(REPLACE ", " ";" built_using "${built_using}")
  check_same_set("${deb_name}: Static-Built-Using names" built_using ${expected_built_using})
endforeach()
