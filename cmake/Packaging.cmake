# The release archives: what cpack makes of an installed build, named for
# the platform it runs on, with a SHA-256 checksum file beside it; and the
# source archive, which is the commit itself.  Both go to
# CLASS_BANNER_DIST_DIR, and two builds of one commit give the same bytes
# there whoever makes them (see BUILDING.md, "Releases").

set(CLASS_BANNER_DIST_DIR ${PROJECT_SOURCE_DIR}/dist CACHE PATH
  "Where cpack and the source-archive target put the release archives")

if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|x64)$")
  set(package_arch x86_64)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64|ARM64)$")
  set(package_arch aarch64)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^armv7")
  set(package_arch armv7)
else()
  string(TOLOWER "${CMAKE_SYSTEM_PROCESSOR}" package_arch)
endif()
string(TOLOWER "${CMAKE_SYSTEM_NAME}" package_os)

set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-${package_os}-${package_arch})
if(WIN32)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR TGZ)
endif()
set(CPACK_PACKAGE_CHECKSUM SHA256)
set(CPACK_VERBATIM_VARIABLES TRUE)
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
if(WIN32)
  find_program(STRIP_NONDETERMINISM_PROGRAM strip-nondeterminism)
  set(CPACK_CLASS_BANNER_STRIP_NONDETERMINISM "${STRIP_NONDETERMINISM_PROGRAM}")
else()
  find_program(TAR_PROGRAM NAMES gtar tar)
  set(CPACK_CLASS_BANNER_TAR "${TAR_PROGRAM}")
endif()

set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/CPackProject.cmake)
include(CPack)

# The source archive is the commit: exactly its tracked files, whatever
# else lies in the work tree, with the commit's time written into
# cmake/commit-time.txt.
find_package(Git QUIET)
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
