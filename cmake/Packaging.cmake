# What cpack makes of an installed build: an archive named for the platform
# it runs on, with a SHA-256 checksum file beside it, the same bytes from
# every build of the same commit.  The release presets in CMakePresets.json
# run it; see "Releases" in README.md.

if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|x64)$")
  set(package_arch x86_64)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64|ARM64)$")
  set(package_arch aarch64)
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
# Regular expressions below must reach cpack as they are written.
set(CPACK_VERBATIM_VARIABLES TRUE)
# Symbols and debug sections help nobody who runs the program.
set(CPACK_STRIP_FILES TRUE)

# Archive entries carry the time of the last commit (see the file below),
# not the time of packing.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/PackageTime.cmake)
set(CPACK_BANNER_SOURCE_DIR ${PROJECT_SOURCE_DIR})
find_package(Git QUIET)
set(CPACK_BANNER_GIT "${GIT_EXECUTABLE}")

# The source archive holds what git would track: nothing that .gitignore
# names, no .git and no build tree.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION})
function(regex_escape text out)
  string(REGEX REPLACE "([][.*+?^$()|\\])" "\\\\\\1" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
regex_escape("${PROJECT_SOURCE_DIR}" source_dir_regex)
regex_escape("${PROJECT_BINARY_DIR}" binary_dir_regex)
set(CPACK_SOURCE_IGNORE_FILES "^${source_dir_regex}/\\.git/" "^${binary_dir_regex}/")
file(STRINGS ${PROJECT_SOURCE_DIR}/.gitignore gitignore_patterns REGEX "^[^#!]")
foreach(pattern IN LISTS gitignore_patterns)
  # Only plain paths from the top, such as /build/, are translated here; the
  # install-and-package test asks git about anything else that gets packed.
  if(NOT pattern MATCHES "^/[^*?[]+$")
    message(WARNING ".gitignore: '${pattern}' is not a plain path from the top, "
      "so files it matches are not kept out of the source archive")
    continue()
  endif()
  regex_escape("${pattern}" pattern_regex)
  if(NOT pattern MATCHES "/$")
    string(APPEND pattern_regex "(/|$)")
  endif()
  list(APPEND CPACK_SOURCE_IGNORE_FILES "^${source_dir_regex}${pattern_regex}")
endforeach()

include(CPack)
