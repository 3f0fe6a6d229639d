# The release: what cpack makes of an installed build, and the source
# archive, which is the commit itself.  Both go to CLASS_BANNER_DIST_DIR,
# and two builds of one commit give the same bytes there whoever makes them
# (see BUILDING.md, "Releases").
#
# A release-<target> workflow runs, in this order:
#   1. configure, with the target's toolchain file; a tool that a test or a
#      package needs and that is missing stops it here (tests/CMakeLists.txt
#      and below);
#   2. build;
#   3. test: the whole suite, under the target's emulator;
#   4. package, that is cpack, set up by this file:
#      a. install the build into cpack's staging tree, as cmake --install
#         does, and strip the program (CPACK_STRIP_FILES), dated by the
#         commit (CPackProject.cmake, which cpack reads first);
#      b. give every staged directory 0755 (StagedModes.cmake, a pre-build
#         script);
#      c. pack: the archive (TGZ, or ZIP for Windows), the .deb
#         (DebianPackage.cmake), the .rpm (RpmPackage.cmake) and the .msi
#         (WindowsInstaller.cmake, through the External generator);
#      d. normalise: make each archive and .deb again so that its bytes
#         depend on the files alone (NormalizeArchive.cmake, a post-build
#         script), and write the .buildinfo record (BuildInfo.cmake);
#      e. copy each package into dist/ with its .sha256 beside it
#         (CPACK_PACKAGE_CHECKSUM; the .msi's script writes its own).
# The release-source workflow runs the source-archive target at the end of
# this file: `git archive` (SourceArchive.cmake) and the same .buildinfo.

set(CLASS_BANNER_DIST_DIR ${PROJECT_SOURCE_DIR}/dist CACHE PATH
  "Where cpack and the source-archive target put the release archives")

# What every package says about the program, said once here for the
# archive, the Debian and the RPM package alike.  The name, the version and
# the summary are project()'s.
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# The description is wrapped for an 80-column terminal, as Debian wants it.
set(CPACK_PACKAGE_DESCRIPTION "\
class-banner writes a fixed eight-line banner to standard output and
exits. It has no options, ignores its arguments and never reads standard
input, files or the environment, so its output is the same on every run,
byte for byte.")
set(CPACK_PACKAGE_VENDOR "The class-banner authors")
set(CPACK_PACKAGE_CONTACT "The class-banner authors <class-banner@example.org>")
# As Debian and SPDX name the MIT license.
set(CLASS_BANNER_LICENSE_SPDX MIT)
set(CLASS_BANNER_LICENSE_DEBIAN Expat)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
# Each package format's own release number of this version.
set(CLASS_BANNER_PACKAGE_RELEASE 1)
# The packages' changelog: one entry, this release, dated by the commit.
set(CLASS_BANNER_CHANGES "Initial release.")

# commit_date(VAR FORMAT): the commit's time in UTC, with %a and %b in
# English whatever the locale, as changelogs want them.
function(commit_date var format)
  set(days Sun Mon Tue Wed Thu Fri Sat)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  # string(TIMESTAMP) reads the time from SOURCE_DATE_EPOCH.
  set(saved "$ENV{SOURCE_DATE_EPOCH}")
  set(ENV{SOURCE_DATE_EPOCH} ${CLASS_BANNER_SOURCE_DATE_EPOCH})
  string(TIMESTAMP day "%w" UTC)
  string(TIMESTAMP month "%m" UTC)
  math(EXPR month "${month} - 1")
  list(GET days ${day} day)
  list(GET months ${month} month)
  string(REPLACE "%a" "${day}" format "${format}")
  string(REPLACE "%b" "${month}" format "${format}")
  string(TIMESTAMP date "${format}" UTC)
  set(ENV{SOURCE_DATE_EPOCH} "${saved}")
  if(saved STREQUAL "")
    unset(ENV{SOURCE_DATE_EPOCH})
  endif()
  set(${var} "${date}" PARENT_SCOPE)
endfunction()

# The target's processor as CMake names it (uname -m), and what the
# archive, Debian and RPM call it; "-": no package of that format.
set(architectures
  #  processor  archive  Debian  RPM
  "x86_64       x86_64   amd64   x86_64"
  "i686         i686     i386    -"
  "aarch64      aarch64  arm64   aarch64"
  "arm          arm      armhf   -")
set(package_arch "")
foreach(row IN LISTS architectures)
  string(REGEX MATCHALL "[^ ]+" row "${row}")
  list(GET row 0 processor)
  if(CMAKE_SYSTEM_PROCESSOR STREQUAL processor)
    list(GET row 1 package_arch)
    list(GET row 2 CLASS_BANNER_DEB_ARCH)
    list(GET row 3 CLASS_BANNER_RPM_ARCH)
  endif()
endforeach()
if(NOT package_arch)
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(AMD64|amd64|x64)$")
    set(package_arch x86_64)
  elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(arm64|ARM64)$")
    set(package_arch aarch64)
  else()
    string(TOLOWER "${CMAKE_SYSTEM_PROCESSOR}" package_arch)
  endif()
  set(CLASS_BANNER_DEB_ARCH -)
  set(CLASS_BANNER_RPM_ARCH -)
endif()
string(TOLOWER "${CMAKE_SYSTEM_NAME}" package_os)

# CPack's module leaves CPACK_PACKAGE_FILE_NAME set to the source package's
# name; the tests want this one.
set(CLASS_BANNER_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-${package_os}-${package_arch})
set(CPACK_PACKAGE_FILE_NAME ${CLASS_BANNER_PACKAGE_FILE_NAME})
if(WIN32)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR TGZ)
endif()

# With CLASS_BANNER_PACKAGES, as in the release presets, Windows also gets
# an installer, built by msitools from the same installed files (see
# WindowsInstaller.cmake) and tried under wine before it is released:
# without the tools a release build stops at configuration (see
# tests/CMakeLists.txt), and any other build makes the zip alone.  Linux
# gets a .deb and an .rpm (below).
if(WIN32 AND CMAKE_HOST_UNIX AND CLASS_BANNER_PACKAGES)
  find_program(WIXL_PROGRAM wixl)
  find_program(MSIBUILD_PROGRAM msibuild)
  find_program(FAKETIME_PROGRAM faketime)
  set(CLASS_BANNER_INSTALLER_TOOLS_FOUND FALSE)
  if(WIXL_PROGRAM AND MSIBUILD_PROGRAM AND FAKETIME_PROGRAM)
    set(CLASS_BANNER_INSTALLER_TOOLS_FOUND TRUE)
    list(APPEND CPACK_GENERATOR External)
  endif()
  set(CPACK_EXTERNAL_REQUESTED_VERSIONS 1.0)
  set(CPACK_EXTERNAL_ENABLE_STAGING TRUE)
  set(CPACK_EXTERNAL_PACKAGE_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/WindowsInstaller.cmake)
  set(CPACK_CLASS_BANNER_WIXL "${WIXL_PROGRAM}")
  set(CPACK_CLASS_BANNER_MSIBUILD "${MSIBUILD_PROGRAM}")
  set(CPACK_CLASS_BANNER_FAKETIME "${FAKETIME_PROGRAM}")
  set(CPACK_CLASS_BANNER_BINDIR ${CMAKE_INSTALL_BINDIR})
  set(CPACK_CLASS_BANNER_DOCDIR ${CMAKE_INSTALL_DOCDIR})
endif()
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux" OR NOT CLASS_BANNER_PACKAGES)
  set(CLASS_BANNER_DEB_ARCH -)
  set(CLASS_BANNER_RPM_ARCH -)
endif()
# cpack's RPM generator refuses to work in a path with a blank in it.
if(NOT CLASS_BANNER_RPM_ARCH STREQUAL "-" AND PROJECT_BINARY_DIR MATCHES " ")
  if(CLASS_BANNER_REQUIRE_ALL_TESTS)
    message(FATAL_ERROR "The RPM package cannot be made in ${PROJECT_BINARY_DIR}: "
      "cpack's RPM generator refuses a path with a blank in it. "
      "Build the release in a path without one.")
  endif()
  message(STATUS "No RPM package: cpack's RPM generator refuses the blank in ${PROJECT_BINARY_DIR}")
  set(CLASS_BANNER_RPM_ARCH -)
endif()
if(NOT CLASS_BANNER_RPM_ARCH STREQUAL "-")
  find_program(RPMBUILD_PROGRAM rpmbuild)
  if(NOT RPMBUILD_PROGRAM)
    if(CLASS_BANNER_REQUIRE_ALL_TESTS)
      message(FATAL_ERROR "rpmbuild was not found, so the RPM package cannot be made. "
        "Install it (Debian: rpm), or configure with "
        "-D CLASS_BANNER_REQUIRE_ALL_TESTS=OFF to make the other packages alone.")
    endif()
    message(STATUS "No RPM package: rpmbuild was not found (Debian: rpm)")
    set(CLASS_BANNER_RPM_ARCH -)
  endif()
endif()
if(NOT CLASS_BANNER_DEB_ARCH STREQUAL "-")
  list(APPEND CPACK_GENERATOR DEB)
  include(${CMAKE_CURRENT_LIST_DIR}/DebianPackage.cmake)
endif()
if(NOT CLASS_BANNER_RPM_ARCH STREQUAL "-")
  list(APPEND CPACK_GENERATOR RPM)
  include(${CMAKE_CURRENT_LIST_DIR}/RpmPackage.cmake)
endif()
set(CPACK_PACKAGE_CHECKSUM SHA256)
set(CPACK_VERBATIM_VARIABLES TRUE)
# Directories that the install makes take their modes from the builder's
# umask, and the packages would keep them (see the script).
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/StagedModes.cmake)
# Symbols and debug sections help nobody who runs the program.
set(CPACK_STRIP_FILES TRUE)
# cpack works in the build tree and writes to the dist directory, wherever
# it is started from.
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR})
set(CPACK_OUTPUT_FILE_PREFIX ${CLASS_BANNER_DIST_DIR})

# CPack 3.25 stores the builder's uid, gid and user name, the umask's
# modes and, in a zip, local time; it cannot be told otherwise.  So the
# archive it makes is rewritten before cpack copies it out and checksums it
# (see the script): a tarball by GNU tar with its reproducible options, a
# zip by Debian's strip-nondeterminism.  Both are the tools that Debian
# itself uses for this, and neither needs more than the staged files.
#
# Then the record of the packages that made it is written beside it (see
# BuildInfo.cmake): every release workflow writes the same one.
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/NormalizeArchive.cmake
  ${CMAKE_CURRENT_LIST_DIR}/BuildInfo.cmake)
set(CPACK_CLASS_BANNER_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_CLASS_BANNER_NAME ${PROJECT_NAME}-${PROJECT_VERSION})
set(CPACK_CLASS_BANNER_SOURCE_DATE_EPOCH ${CLASS_BANNER_SOURCE_DATE_EPOCH})
if(WIN32 OR DEB IN_LIST CPACK_GENERATOR)
  find_program(STRIP_NONDETERMINISM_PROGRAM strip-nondeterminism)
  set(CPACK_CLASS_BANNER_STRIP_NONDETERMINISM "${STRIP_NONDETERMINISM_PROGRAM}")
endif()
if(NOT WIN32)
  find_program(TAR_PROGRAM NAMES gtar tar)
  set(CPACK_CLASS_BANNER_TAR "${TAR_PROGRAM}")
endif()

set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/CPackProject.cmake)
include(CPack)

# The source archive is the commit: exactly its tracked files, whatever
# else lies in the work tree, with the commit's time written into
# cmake/commit-time.txt.
add_custom_target(source-archive
  COMMAND ${CMAKE_COMMAND}
    -D GIT=${GIT_EXECUTABLE}
    -D SOURCE_DIR=${PROJECT_SOURCE_DIR}
    -D NAME=${PROJECT_NAME}-${PROJECT_VERSION}
    -D DIST_DIR=${CLASS_BANNER_DIST_DIR}
    -P ${CMAKE_CURRENT_LIST_DIR}/SourceArchive.cmake
  COMMAND ${CMAKE_COMMAND}
    -D SOURCE_DIR=${PROJECT_SOURCE_DIR}
    -D NAME=${PROJECT_NAME}-${PROJECT_VERSION}
    -D DIST_DIR=${CLASS_BANNER_DIST_DIR}
    -P ${CMAKE_CURRENT_LIST_DIR}/BuildInfo.cmake
  COMMENT "Making the source archive from the last commit, and the record of the packages that make the releases"
  VERBATIM)
