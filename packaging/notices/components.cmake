# What the notices offer the formats: the components whose code is in the
# program, as release/notices found them, for each format to say in
# its own fields (Debian's Static-Built-Using, RPM's bundled() and the
# like, written in packaging/<format>/).
#
# notices_components(DIR PREFIX): includes DIR/components.cmake, which
# release/notices writes, and sets PREFIX to the components' Debian source
# names, sorted, and for each SOURCE:
#   PREFIX_version_SOURCE    the source's exact Debian version;
#   PREFIX_package_SOURCE    the binary package that provided the code;
#   PREFIX_copyright_SOURCE  that package's copyright file;
#   PREFIX_upstream_SOURCE   the upstream version (no epoch, no revision);
#   PREFIX_name_SOURCE       the component's name upstream (GCC, musl);
#   PREFIX_spdx_SOURCE       the licenses of its code in the program, an
#                            SPDX expression (MIT AND BSD-2-Clause);
#   PREFIX_dep5_SOURCE       the same as DEP-5 names them (MIT and
#                            BSD-2-clause).
function(notices_components dir prefix)
  if(NOT EXISTS "${dir}/components.cmake")
    message(FATAL_ERROR "${dir}/components.cmake is missing: build the project "
      "(its third-party-notices target) first.")
  endif()
  include("${dir}/components.cmake")
  foreach(source IN LISTS notices_components)
    foreach(name IN ITEMS version package copyright upstream name spdx dep5)
      set(${prefix}_${name}_${source} "${notices_${name}_${source}}" PARENT_SCOPE)
    endforeach()
  endforeach()
  set(${prefix} ${notices_components} PARENT_SCOPE)
endfunction()
