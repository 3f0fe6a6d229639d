# The source archive is the last commit: exactly its tracked files under one
# top directory, with the commit's time written into cmake/commit-time.txt,
# entries that say nothing of who made them, and its checksum file.  A work
# tree that differs from its commit, by a change not committed or a file not
# tracked, is refused, naming the file, and no archive is made: its name,
# from the work tree's CMakeLists.txt, would not be its content's.  All on a
# clone of the commit, in a folder named as people name theirs, so that the
# checkout's own changes do not count.
#
# cmake -D SOURCE_DIR=... -D GIT=... -D NAME=PROJECT-VERSION -D WORK_DIR=...
#       -D PYTHON=... -P check-source-archive.cmake

cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/../package-helpers.cmake)
file(REMOVE_RECURSE "${WORK_DIR}")
string(REGEX REPLACE "-[^-]*$" "" project "${NAME}")
string(REGEX REPLACE "^.*-" "" version "${NAME}")
set(clone "${WORK_DIR}/C & C++ [1] 100%/class-banner (1)")
file(MAKE_DIRECTORY "${clone}")
run("${GIT}" clone --quiet --no-checkout "${SOURCE_DIR}" "${clone}")
execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" rev-parse --verify "HEAD^{commit}"
  OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE)
run("${GIT}" -C "${clone}" checkout --quiet --detach "${commit}")

# make_archive(EXPECTED_STATUS [ERROR_REGEX]): make the archive of the clone.
function(make_archive expected)
  execute_process(COMMAND "${CMAKE_COMMAND}" -D GIT=${GIT} -D "SOURCE_DIR=${clone}" -D PROJECT=${project}
      -D VERSION=${version} -D "WORK_DIR=${WORK_DIR}/made" -D "DIST_DIR=${WORK_DIR}/out" -D PYTHON=${PYTHON}
      -P ${CMAKE_CURRENT_LIST_DIR}/make-source-archive.cmake
    RESULT_VARIABLE status ERROR_VARIABLE error)
  if(expected EQUAL 0 AND NOT status EQUAL 0)
    message(FATAL_ERROR "the source archive was not made (${status}): ${error}")
  elseif(NOT expected EQUAL 0)
    if(status EQUAL 0)
      message(SEND_ERROR "the source archive was made, and should have been refused: ${ARGN}")
    elseif(NOT error MATCHES "${ARGN}")
      message(SEND_ERROR "the source archive was refused, not naming ${ARGN}: ${error}")
    endif()
  endif()
endfunction()

# A version raised and not committed; a file not yet added.
file(READ "${clone}/CMakeLists.txt" committed)
string(REGEX REPLACE "\n  VERSION [0-9.]+\n" "\n  VERSION 99.0.0\n" raised "${committed}")
if(raised STREQUAL committed)
  message(FATAL_ERROR "found no version in project() of CMakeLists.txt to raise")
endif()
file(WRITE "${clone}/CMakeLists.txt" "${raised}")
make_archive(1 "CMakeLists\\.txt")
file(WRITE "${clone}/CMakeLists.txt" "${committed}")
file(WRITE "${clone}/targets/new[1]&100%.cmake" "")
make_archive(1 "targets/new\\[1\\]&100%\\.cmake")
file(REMOVE "${clone}/targets/new[1]&100%.cmake")
if(EXISTS "${WORK_DIR}/out")
  message(SEND_ERROR "a refused source archive left ${WORK_DIR}/out")
endif()

make_archive(0)
set(archive ${WORK_DIR}/out/${NAME}.tar.gz)
check_checksum_file("${archive}")

execute_process(COMMAND "${GIT}" -C "${clone}" log -1 --format=%ct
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
