# Read by cpack before it packs, once for each generator.

# The source archive is the commit, made by git (see source/source.cmake);
# cpack would pack the work tree as it lies, build trees and all, so it is
# not asked to.
if(CPACK_INSTALLED_DIRECTORIES)
  message(FATAL_ERROR "The source archive is made by git, not by cpack: "
    "cmake --workflow --preset release-source, or build the source-archive target.")
endif()

# Stripping rewrites a Windows program, and binutils then stamps it with
# the time: this one, not the clock's.  The DEB and RPM generators date
# the packages and their files by it too.
set(ENV{SOURCE_DATE_EPOCH} ${CPACK_CLASS_BANNER_SOURCE_DATE_EPOCH})

# What a format needs to set for its own generator.
foreach(format_script IN LISTS CPACK_CLASS_BANNER_AT_PACK)
  include(${format_script})
endforeach()
