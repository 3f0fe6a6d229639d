# Run by cpack after it has packed (see deb.cmake).  cpack 3.25 writes the
# control fields that it knows, and knows no Static-Built-Using, which
# names the sources of the code linked into the program with their exact
# versions (deb-control(5)); and it writes the package's members with the
# umask's modes, as an ar archive of its own.  So dpkg-deb unpacks the
# package, the field goes into its control file after Section, from what
# the notices found (../notices/components.cmake), and dpkg-deb packs it
# again: its entries owned by 0/0, its members 0644 and every time the
# commit's (SOURCE_DATE_EPOCH, set by cpack-project.cmake).

include("${CPACK_CLASS_BANNER_NOTICES_COMPONENTS}")
notices_components("${CPACK_CLASS_BANNER_NOTICES_DIR}" linked)
set(built_using "")
foreach(source IN LISTS linked)
  list(APPEND built_using "${source} (= ${linked_version_${source}})")
endforeach()
list(JOIN built_using ", " built_using)
if(NOT CPACK_CLASS_BANNER_DPKG_DEB)
  message(FATAL_ERROR "dpkg-deb is needed to write the Debian package's fields "
    "(Debian: dpkg).")
endif()

set(tree "${CPACK_PACKAGE_DIRECTORY}/_CPack_Packages/normalize-deb")
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  file(REMOVE_RECURSE "${tree}")
  execute_process(COMMAND "${CPACK_CLASS_BANNER_DPKG_DEB}" --raw-extract "${package}" "${tree}"
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "dpkg-deb could not unpack ${package} (${status})")
  endif()
  set(control_file "${tree}/DEBIAN/control")
  file(READ "${control_file}" control)
  if(built_using)
    string(REGEX REPLACE "(\nSection: [^\n]*\n)" "\\1Static-Built-Using: ${built_using}\n"
      with_field "${control}")
    if(with_field STREQUAL control)
      message(FATAL_ERROR "${package} has no Section field to write Static-Built-Using after")
    endif()
    file(WRITE "${control_file}" "${with_field}")
  endif()
  # dpkg-deb packs the tree's modes as they are: the umask's, for the
  # directories that it made, and for the control file.
  file(CHMOD "${tree}" "${tree}/DEBIAN" DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  file(CHMOD "${control_file}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  execute_process(
    COMMAND "${CPACK_CLASS_BANNER_DPKG_DEB}" --root-owner-group -Zgzip --build "${tree}" "${package}"
    OUTPUT_QUIET RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "dpkg-deb could not pack ${package} again (${status})")
  endif()
  file(REMOVE_RECURSE "${tree}")
endforeach()
