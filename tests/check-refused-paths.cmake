# Configuration refuses a build path that CMake or the generator cannot
# take, at once, in one line that names the character and the path, and
# leaves nothing half-made: no compiler checks, no build files.
#
# cmake -D SOURCE_DIR=... -D WORK_DIR=... -D GENERATOR=... -P check-refused-paths.cmake

cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/helpers.cmake)
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")

# refused(FOLDER SAID [TARGET]): configuring in WORK_DIR/<n>/FOLDER fails,
# in a line that begins "The build path holds", says SAID, and ends in the
# path; with TARGET, for the build's own target (TOOLCHAIN), which is
# known only once the compiler is, so the compiler checks may stay.
set(index 0)
set(toolchain "")
if(TOOLCHAIN)
  set(toolchain "-DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN}")
endif()
function(refused folder said)
  math(EXPR index "${index} + 1")
  set(index ${index} PARENT_SCOPE)
  set(build "${WORK_DIR}/${index}/${folder}")
  set(options "")
  if(ARGV2 STREQUAL "TARGET")
    set(options "${toolchain}")
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${build}" -G "${GENERATOR}"
    ${options}
    OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
  string(FIND "${output}" " The build path holds " line)
  string(FIND "${output}" "${said}" at)
  string(FIND "${output}" ": ${build}\n" named)
  if(status EQUAL 0)
    message(SEND_ERROR "configuration took the build path ${build}")
  elseif(line EQUAL -1 OR at EQUAL -1 OR named EQUAL -1)
    message(SEND_ERROR "configuration in ${build} failed without saying why in one line:\n${output}")
  else()
    message(STATUS "refused: ${build}")
  endif()
  # The compiler checks leave a directory named for CMake's version.
  set(made_files Makefile build.ninja)
  if(NOT ARGV2 STREQUAL "TARGET")
    list(APPEND made_files "CMakeFiles/${CMAKE_VERSION}")
  endif()
  foreach(made IN LISTS made_files)
    if(EXISTS "${build}/${made}")
      message(SEND_ERROR "the refused configuration in ${build} left ${made}")
    endif()
  endforeach()
endfunction()

refused("tea;milk" "holds ';'")
refused("notes#1" "holds '#'")
refused("a<b" "holds '<'")
refused("a>b" "holds '>'")
refused("say \"hi\"" "holds '\"'")
# The counts are of the whole path, which may hold pairs of its own.
refused("old [backup" "']', which CMake pairs")
refused("old backup]" "']', which CMake pairs")
refused("this|that" "holds '|'")
if(GENERATOR MATCHES "Makefiles")
  refused("10:30" "holds ':'")
endif()
if(WINDOWS)
  refused("what now?" "holds '?'" TARGET)
  refused("*.old" "holds '*'" TARGET)
endif()
