# Copies the packages that the tests passed, unchanged, from PACKAGES into
# DIST_DIR, each with its checksum file, after checking that every package
# has one and that it still holds.
#
# cmake -D PACKAGES=... -D DIST_DIR=... -P publish.cmake

cmake_minimum_required(VERSION 3.25)

file(GLOB packages LIST_DIRECTORIES false "${PACKAGES}/*")
list(FILTER packages EXCLUDE REGEX "\\.sha256$")
if(NOT packages)
  message(FATAL_ERROR "${PACKAGES} holds no package")
endif()
foreach(package IN LISTS packages)
  cmake_path(GET package FILENAME name)
  if(NOT EXISTS "${package}.sha256")
    message(FATAL_ERROR "${name} has no checksum file")
  endif()
  file(SHA256 "${package}" hash)
  file(READ "${package}.sha256" checksum_line)
  if(NOT checksum_line STREQUAL "${hash}  ${name}\n")
    message(FATAL_ERROR "${name} is not what its checksum file says it is")
  endif()
endforeach()
file(MAKE_DIRECTORY "${DIST_DIR}")
foreach(package IN LISTS packages)
  cmake_path(GET package FILENAME name)
  foreach(file IN ITEMS "${name}" "${name}.sha256")
    file(COPY_FILE "${PACKAGES}/${file}" "${DIST_DIR}/${file}")
  endforeach()
  message(STATUS "${DIST_DIR}/${name} and its checksum file")
endforeach()
