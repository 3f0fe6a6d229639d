# Read by cpack before it packs, once for each generator.

# The source archive is the commit, made by git (see SourceArchive.cmake);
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

# The Debian package also carries what Debian's policy asks of every
# package, installed apart from the rest (see DebianPackage.cmake).
if(CPACK_GENERATOR STREQUAL "DEB")
  list(APPEND CPACK_INSTALL_CMAKE_PROJECTS
    ${CPACK_CLASS_BANNER_BINARY_DIR} ${CPACK_PACKAGE_NAME} debian /)
endif()

# The External generator, which makes the Windows installer, copies out a
# .json that describes the build, build folder and all, beside whatever it
# is told was built.  That stays in the build tree; WindowsInstaller.cmake
# puts the installer and its checksum file where the archives go.  Only
# the archives are normalized.
if(CPACK_GENERATOR STREQUAL "External")
  set(CPACK_CLASS_BANNER_INSTALLER_DIR "${CPACK_OUTPUT_FILE_PREFIX}")
  set(CPACK_OUTPUT_FILE_PREFIX "${CPACK_PACKAGE_DIRECTORY}/_CPack_Packages")
  unset(CPACK_PACKAGE_CHECKSUM)
  unset(CPACK_POST_BUILD_SCRIPTS)
endif()
