# Keeps Debian's wine server in the build tree, and starts and stops the
# one server that a run of the tests shares.
#
# cmake -D PREFIX=<WINEPREFIX> -D SERVER_DIR=<dir> -D MODE=prepare|check -P wine-server-dir.cmake
# cmake -D PREFIX=<WINEPREFIX> -D SERVER_DIR=<dir> -D WINESERVER=<program>
#       -D WINE=<program> -D MODE=persist|stop -P wine-server-dir.cmake
#
# Debian's wine (8 and 10 alike) does not use upstream's /tmp/.wine-<uid>:
# it puts its server's directory in /run/user/<uid>/wine if that exists,
# and otherwise in a directory under TMPDIR, or under /tmp if TMPDIR is
# unset, whose name it keeps in <WINEPREFIX>/wineserver, a file of mode 0400
# that it writes itself the first time.  Written beforehand with a name
# that leads back into the build tree ("../<build tree>/wineserver"), that
# file keeps the server there, whatever the version.  TMPDIR itself cannot
# serve: wine 10 aborts with "free(): invalid pointer" whenever it is set,
# so the emulator's environment unsets it.  A wine without Debian's change
# ignores the file and uses /tmp/.wine-<uid>.
#
# prepare: write the file, before wine first starts, and whenever it is
#     missing or names another directory (the build tree was moved).
# check: wine's server has its directory there (an error if not).  Where
#     /run/user/<uid> takes precedence, the check does not apply: it says
#     so on a line that begins with "Skipped: ", and succeeds, because
#     CMake before 3.29 cannot choose the exit status of a script.
# persist: start a server that stays until it is stopped, in the
#     environment of wine (the caller's), and its session's services; one
#     that already serves the prefix serves as well, as when ctest --repeat
#     runs this twice.
# stop: stop the prefix's server; that there is none left (a test stopped
#     it, or wine never ran here) is no failure, but any other is.

cmake_minimum_required(VERSION 3.25)

set(name_file "${PREFIX}/wineserver")
set(name "..${SERVER_DIR}")
if(MODE STREQUAL "prepare")
  if(EXISTS "${name_file}")
    file(READ "${name_file}" current)
    if(current STREQUAL name)
      return()
    endif()
    file(REMOVE "${name_file}")
  endif()
  file(MAKE_DIRECTORY "${PREFIX}")
  file(WRITE "${name_file}" "${name}")
  # wine ignores and rewrites a file of any other mode.
  file(CHMOD "${name_file}" PERMISSIONS OWNER_READ)
elseif(MODE STREQUAL "check")
  execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT uid MATCHES "^[0-9]+$")
    message(FATAL_ERROR "id -u failed (${status}): ${uid}")
  endif()
  if(IS_DIRECTORY "/run/user/${uid}")
    message("Skipped: /run/user/${uid} exists, so Debian's wine keeps its server there")
    return()
  endif()
  include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/Directories.cmake)
  directory_entries(servers "${SERVER_DIR}")
  list(FILTER servers INCLUDE REGEX "^server-")
  if(NOT servers)
    message(FATAL_ERROR "wine's server has no directory in ${SERVER_DIR}: "
      "it has put it elsewhere (Debian's wine: under TMPDIR or /tmp; any other: /tmp/.wine-${uid})")
  endif()
elseif(MODE STREQUAL "persist")
  # The server goes into the background at once, but would keep the
  # output of whoever started it open for as long as it runs.  It exits 2
  # when another server holds the prefix's lock.
  execute_process(COMMAND "${WINESERVER}" --persistent
    INPUT_FILE /dev/null OUTPUT_FILE /dev/null ERROR_FILE /dev/null RESULT_VARIABLE status)
  if(status EQUAL 2)
    message(STATUS "a wine server already serves ${PREFIX}")
  elseif(NOT status EQUAL 0)
    message(FATAL_ERROR "${WINESERVER} --persistent failed (${status}) for ${PREFIX}")
  endif()
  # The first program that wine runs starts the session's services
  # (services.exe and the devices and services it starts), which a
  # persistent server never stops, and they keep that program's standard
  # error: a test whose output ctest reads through a pipe would never end.
  # Started here, with no output, they serve every program after.
  execute_process(COMMAND "${WINE}" cmd.exe /c exit
    INPUT_FILE /dev/null OUTPUT_FILE /dev/null ERROR_FILE /dev/null RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${WINE} could not start the services of ${PREFIX} (${status})")
  endif()
elseif(MODE STREQUAL "stop")
  # Without the file that prepare writes, wine never ran here, and
  # wineserver would make a directory under /tmp only to find nothing.
  if(NOT EXISTS "${name_file}")
    message(STATUS "wine never ran in ${PREFIX}: no server to stop")
    return()
  endif()
  # wineserver --kill exits 1, saying nothing, when no server holds the
  # prefix's lock; its errors, which exit 1 too, say what failed.
  execute_process(COMMAND "${WINESERVER}" --kill
    OUTPUT_VARIABLE said ERROR_VARIABLE said RESULT_VARIABLE status)
  if(status EQUAL 1 AND said STREQUAL "")
    message(STATUS "no wine server left to stop for ${PREFIX}")
  elseif(NOT status EQUAL 0)
    message(FATAL_ERROR "${WINESERVER} --kill failed (${status}) for ${PREFIX}: ${said}")
  endif()
else()
  message(FATAL_ERROR "MODE must be prepare, check, persist or stop")
endif()
