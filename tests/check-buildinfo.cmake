# The build-environment record: deb822 fields in the form of Debian's
# .buildinfo, the Debian release, the exact version of each package that
# makes the releases and of what they depend on, and nothing about who
# wrote it, where or when: written again by another user's environment,
# in another locale, time zone and directory, it is the same file.
#
# cmake -D SOURCE_DIR=... -D WORK_DIR=... -D NAME=<name>-<version> -P check-buildinfo.cmake

cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/package-helpers.cmake)
file(REMOVE_RECURSE "${WORK_DIR}")
find_program(DPKG_QUERY dpkg-query)
if(NOT DPKG_QUERY)
  message("no dpkg-query here: the record is not written")
  cmake_language(EXIT 77)
endif()

set(script "${SOURCE_DIR}/cmake/BuildInfo.cmake")
run("${CMAKE_COMMAND}" -D "SOURCE_DIR=${SOURCE_DIR}" -D "NAME=${NAME}"
  -D "DIST_DIR=${WORK_DIR}/first" -P "${script}")
file(MAKE_DIRECTORY "${WORK_DIR}/elsewhere else")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env LC_ALL=C LANGUAGE=fr TZ=Pacific/Kiritimati
    HOME=/nonexistent USER=somebody-else LOGNAME=somebody-else HOSTNAME=elsewhere
    "${CMAKE_COMMAND}" -D "SOURCE_DIR=${SOURCE_DIR}" -D "NAME=${NAME}"
    -D "DIST_DIR=${WORK_DIR}/second" -P "${script}"
  WORKING_DIRECTORY "${WORK_DIR}/elsewhere else"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the second run failed (${status})")
endif()

set(record "${WORK_DIR}/first/${NAME}.buildinfo")
check_checksum_file("${record}")
file(READ "${record}" content)
file(READ "${WORK_DIR}/second/${NAME}.buildinfo" second)
if(NOT content STREQUAL second)
  message(SEND_ERROR "written in another environment, the record differs:\n${content}\n---\n${second}")
endif()

string(REGEX MATCH "^(.*)-([^-]*)$" _ "${NAME}")
set(source "${CMAKE_MATCH_1}")
set(version "${CMAKE_MATCH_2}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E env LC_ALL=C.UTF-8 --unset=LANGUAGE
  "${DPKG_QUERY}" --show --showformat "\${Version}" cmake
  OUTPUT_VARIABLE cmake_version RESULT_VARIABLE status)
file(STRINGS /etc/os-release release REGEX "^VERSION_ID=")
string(REGEX REPLACE "^VERSION_ID=\"?([^\"]*)\"?$" "\\1" release "${release}")
# Each line must be there, in this order; a field that is not named here
# must not be.
set(expected_lines
  "Format: 1.0" "Source: ${source}" "Version: ${version}"
  "Build-Origin: [A-Z][a-z]+" "Build-Origin-Release: ${release} \\([a-z]+\\)"
  "Build-Architecture: [a-z0-9]+" "Installed-Build-Depends:")
list(JOIN expected_lines "\n" pattern)
if(NOT content MATCHES "^${pattern}\n( [^ \n]+ \\(= [^)\n]+\\),\n)* [^ \n]+ \\(= [^)\n]+\\)\n$")
  message(SEND_ERROR "the record is not in the expected form:\n${content}")
endif()
if(status EQUAL 0 AND NOT content MATCHES "\n cmake \\(= ${cmake_version}\\)")
  message(SEND_ERROR "the record does not give cmake ${cmake_version}, which is installed:\n${content}")
endif()
# What the listed packages depend on is there too: Debian's cmake depends
# on cmake-data.
if(NOT content MATCHES "\n cmake-data \\(= ")
  message(SEND_ERROR "the record leaves out cmake-data, on which cmake depends:\n${content}")
endif()
foreach(builder "${SOURCE_DIR}" "${WORK_DIR}")
  string(FIND "${content}" "${builder}" at)
  if(NOT at EQUAL -1)
    message(SEND_ERROR "the record names the directory ${builder}")
  endif()
endforeach()
