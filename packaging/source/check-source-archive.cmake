# The source archive is the last commit: exactly its tracked files under one
# top directory, with the commit's time written into cmake/commit-time.txt,
# entries that say nothing of who made them, and its checksum file.
#
# cmake -D SOURCE_DIR=... -D GIT=... -D NAME=... -D WORK_DIR=...
#       -P check-source-archive.cmake

cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/../package-helpers.cmake)
file(REMOVE_RECURSE "${WORK_DIR}")

run("${CMAKE_COMMAND}" -D GIT=${GIT} -D SOURCE_DIR=${SOURCE_DIR} -D NAME=${NAME}
  -D DIST_DIR=${WORK_DIR}/out -P ${CMAKE_CURRENT_LIST_DIR}/make-source-archive.cmake)
set(archive ${WORK_DIR}/out/${NAME}.tar.gz)
check_checksum_file("${archive}")

execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" log -1 --format=%ct
  OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE)
check_entries("${archive}" "${commit_time}" entries)

execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" ls-tree -r --name-only HEAD
  OUTPUT_VARIABLE tracked)
string(REGEX REPLACE "\n$" "" tracked "${tracked}")
string(REPLACE "\n" ";" tracked "${tracked}")
list(TRANSFORM tracked PREPEND "${NAME}/")
list(FILTER entries EXCLUDE REGEX "/$")
check_same_set("the source archive, against the commit's tracked files, holds" entries ${tracked})

file(READ "${WORK_DIR}/unpacked/${NAME}/cmake/commit-time.txt" stamped)
if(NOT stamped STREQUAL "${commit_time}\n")
  message(SEND_ERROR "cmake/commit-time.txt in the archive reads '${stamped}', "
    "not the commit's time ${commit_time}")
endif()
