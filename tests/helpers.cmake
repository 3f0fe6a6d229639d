# Helpers for the core's test scripts, which the release layer's
# (packaging/package-helpers.cmake) build on: run a command or stop, and
# check what an install put in a folder.

# run(COMMAND...): run it, and stop the test if it fails.
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "failed (${status}): ${ARGN}")
  endif()
endfunction()

# glob_folder(VAR DIR): DIR as file(GLOB) reads it literally, for a
# pattern under it: a folder's own name may hold [, * or ?, which GLOB
# would read as a pattern.
function(glob_folder var dir)
  string(REPLACE "[" "[[]" dir "${dir}")
  string(REPLACE "*" "[*]" dir "${dir}")
  string(REPLACE "?" "[?]" dir "${dir}")
  set(${var} "${dir}" PARENT_SCOPE)
endfunction()

# check_installed_set(WHAT DIR EXPECTED...): DIR holds exactly the files
# EXPECTED, paths relative to DIR: the one check of what is installed, for
# cmake --install, the archive and every package alike.
function(check_installed_set what dir)
  glob_folder(pattern "${dir}")
  file(GLOB_RECURSE found LIST_DIRECTORIES FALSE RELATIVE "${dir}" "${pattern}/*")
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
