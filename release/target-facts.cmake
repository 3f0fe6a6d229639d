# The facts of each target file, read by CMake itself, for
# banner_release/jobs.py's target_facts: one line a target,
# "TARGET SINCE PACKAGE...", SINCE being target_debian_since (0 when the
# target names none) and the PACKAGEs target_debian_packages.
#
# cmake -D TARGET_FILES=<file;...> -P target-facts.cmake
#
# With -D FACT=<variable>, the line "TARGET VALUE" instead, for the targets
# that set it (the release layer's OCI image reads
# target_debian_architecture so).
#
# A target file is a toolchain file: what it includes sets up its compiler
# and stops when the target's tools are not installed, which they need not
# be when its facts are read to install them.  So each file's own commands
# run here, and its includes do nothing.

cmake_minimum_required(VERSION 3.25)

macro(include)
endmacro()

function(target_facts file)
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "no target file ${file}")
  endif()
  cmake_path(GET file STEM target)
  file(READ "${file}" code)
  # What a target file asks of a configure run is not asked here.
  set(CMAKE_CROSSCOMPILING_EMULATOR "")
  cmake_language(EVAL CODE "${code}")
  if(NOT target_debian_packages)
    message(FATAL_ERROR "${file} names no Debian packages (target_debian_packages)")
  endif()
  foreach(package IN LISTS target_debian_packages)
    if(NOT package MATCHES "^[a-z0-9][a-z0-9+.-]*(:[a-z0-9-]+)?$")
      message(FATAL_ERROR "${file}: '${package}' in target_debian_packages is no Debian package name")
    endif()
  endforeach()
  if(NOT DEFINED target_debian_since)
    set(target_debian_since 0)
  elseif(NOT target_debian_since MATCHES "^[0-9]+$")
    message(FATAL_ERROR "${file}: target_debian_since is '${target_debian_since}', not a Debian release's number")
  endif()
  list(JOIN target_debian_packages " " packages)
  if(NOT DEFINED FACT)
    set(line "${target} ${target_debian_since} ${packages}\n" PARENT_SCOPE)
  elseif(DEFINED ${FACT})
    set(line "${target} ${${FACT}}\n" PARENT_SCOPE)
  else()
    set(line "" PARENT_SCOPE)
  endif()
endfunction()

set(lines "")
foreach(file IN LISTS TARGET_FILES)
  target_facts("${file}")
  string(APPEND lines "${line}")
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -E echo_append "${lines}" COMMAND_ERROR_IS_FATAL ANY)
