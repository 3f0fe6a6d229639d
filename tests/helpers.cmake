# Helpers for the core's test scripts, which the release layer's
# (packaging/package-helpers.cmake) build on: run a command or stop, and
# check what an install put in a folder.

include(${CMAKE_CURRENT_LIST_DIR}/../cmake/Directories.cmake)

# run(COMMAND...): run it, and stop the test if it fails.
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "failed (${status}): ${ARGN}")
  endif()
endfunction()

# check_installed_set(WHAT DIR EXPECTED...): DIR holds exactly the files
# EXPECTED, paths relative to DIR: the one check of what is installed, for
# cmake --install, the archive and every package alike.
function(check_installed_set what dir)
  directory_entries(entries "${dir}" RECURSE)
  set(found "")
  foreach(entry IN LISTS entries)
    if(NOT IS_DIRECTORY "${dir}/${entry}")
      list(APPEND found "${entry}")
    endif()
  endforeach()
  check_same_set("${what} installs into ${dir}" found ${ARGN})
endfunction()

# check_same_set(WHAT FOUND_VAR EXPECTED...): the list FOUND_VAR names
# holds EXPECTED, in any order; otherwise say what is missing and what is
# not expected.
function(check_same_set what found_var)
  set(found ${${found_var}})
  set(expected ${ARGN})
  list(SORT found)
  list(SORT expected)
  if(NOT found STREQUAL expected)
    set(missing ${expected})
    list(REMOVE_ITEM missing ${found})
    set(extra ${found})
    list(REMOVE_ITEM extra ${expected})
    message(SEND_ERROR "${what} the wrong files: missing [${missing}], not expected [${extra}]")
  else()
    message(STATUS "${what} exactly: ${found}")
  endif()
endfunction()
