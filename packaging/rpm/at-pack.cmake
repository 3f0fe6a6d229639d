# Read by cpack before each generator packs (see cpack-project.cmake): the
# RPM package provides bundled(<name>) = <version> for each component of
# code linked into the program, as upstream names it, from what the
# notices found
# (../notices/components.cmake).

if(CPACK_GENERATOR STREQUAL "RPM")
  include("${CPACK_CLASS_BANNER_NOTICES_COMPONENTS}")
  notices_components("${CPACK_CLASS_BANNER_NOTICES_DIR}" linked)
  set(provides "")
  foreach(source IN LISTS linked)
    list(APPEND provides "bundled(${linked_name_${source}}) = ${linked_upstream_${source}}")
  endforeach()
  list(JOIN provides ", " CPACK_RPM_PACKAGE_PROVIDES)
endif()
