# Read by cpack before each generator packs (see cpack-project.cmake): what
# the notices found in the program (write-notices.cmake), said in the
# package formats' own fields.
#   Debian: Static-Built-Using, the source packages and exact versions of
#     the code linked in statically (deb-control(5));
#   RPM: Provides: bundled(<source>) = <version>, for each of them.

set(notices_dir "${CPACK_CLASS_BANNER_NOTICES_DIR}")
if(CPACK_GENERATOR STREQUAL "DEB" OR CPACK_GENERATOR STREQUAL "RPM")
  foreach(name IN ITEMS static-built-using rpm-provides)
    if(NOT EXISTS "${notices_dir}/${name}")
      message(FATAL_ERROR "${notices_dir}/${name} is missing: build the project "
        "(its third-party-notices target) before packing it.")
    endif()
  endforeach()
endif()

if(CPACK_GENERATOR STREQUAL "DEB")
  file(STRINGS "${notices_dir}/static-built-using" static_built_using)
  # CPack 3.25 writes the control fields that it knows, each value as it is
  # given, and knows no Static-Built-Using: the field rides on the line
  # after Section's value.  The notices test reads it back from the package.
  string(APPEND CPACK_DEBIAN_PACKAGE_SECTION "\nStatic-Built-Using: ${static_built_using}")
elseif(CPACK_GENERATOR STREQUAL "RPM")
  file(STRINGS "${notices_dir}/rpm-provides" provides)
  list(JOIN provides ", " provides)
  set(CPACK_RPM_PACKAGE_PROVIDES "${provides}")
endif()
