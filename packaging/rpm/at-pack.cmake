# Read by cpack before each generator packs (see cpack-project.cmake): what
# the RPM package says of the code linked into the program, from what the
# notices found (../notices/components.cmake):
#   - Provides: bundled(<name>) = <version>, upstream's, for each component;
#   - License: the program's own license and each component's, one SPDX
#     expression, as Fedora asks of a package whose program bundles code.

if(CPACK_GENERATOR STREQUAL "RPM")
  include("${CPACK_CLASS_BANNER_NOTICES_COMPONENTS}")
  notices_components("${CPACK_CLASS_BANNER_NOTICES_DIR}" linked)
  set(provides "")
  string(REPLACE " AND " ";" licenses "${CPACK_RPM_PACKAGE_LICENSE}")
  foreach(source IN LISTS linked)
    list(APPEND provides "bundled(${linked_name_${source}}) = ${linked_upstream_${source}}")
    string(REPLACE " AND " ";" component_licenses "${linked_spdx_${source}}")
    list(APPEND licenses ${component_licenses})
  endforeach()
  list(JOIN provides ", " CPACK_RPM_PACKAGE_PROVIDES)
  list(REMOVE_DUPLICATES licenses)
  list(JOIN licenses " AND " CPACK_RPM_PACKAGE_LICENSE)
endif()
