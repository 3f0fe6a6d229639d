# class-banner as a subproject of another (tests/subproject/, which
# stops its own configuring if class-banner brings more than the program's
# target): configured and built with this build's compiler or toolchain
# file, the parent's own uninstall target runs, and the program it built
# prints the banner (where it runs on this host).
#
# cmake -D SOURCE_DIR=... -D WORK_DIR=... -D GENERATOR=... -D CONFIG=...
#       [-D TOOLCHAIN=... | -D COMPILER=...] -D EXPECTED=banner.out
#       [-D CROSS=ON] -P check-subproject.cmake

cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK_DIR}")
set(how "-DCMAKE_CXX_COMPILER=${COMPILER}")
if(TOOLCHAIN)
  set(how "-DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN}")
endif()
execute_process(
  COMMAND "${CMAKE_COMMAND}" -S "${SOURCE_DIR}/tests/subproject" -B "${WORK_DIR}"
    -G "${GENERATOR}" "${how}" "-DCLASS_BANNER_SOURCE_DIR=${SOURCE_DIR}"
    "-DCMAKE_CROSSCOMPILING_EMULATOR="
  OUTPUT_VARIABLE log ERROR_VARIABLE log RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "configuring the parent project failed:\n${log}")
endif()
foreach(target IN ITEMS "" uninstall)
  if(target)
    set(target_option --target ${target})
  else()
    set(target_option "")
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" --build "${WORK_DIR}" --config "${CONFIG}" ${target_option}
    OUTPUT_VARIABLE log ERROR_VARIABLE log RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "building the parent project (${target_option}) failed:\n${log}")
  endif()
endforeach()
if(NOT log MATCHES "the parent's own uninstall")
  message(FATAL_ERROR "the parent's uninstall target did not run its own command:\n${log}")
endif()

set(where "${WORK_DIR}/program-${CONFIG}.txt")
if(NOT EXISTS "${where}")
  set(where "${WORK_DIR}/program-.txt")
endif()
file(READ "${where}" program)
if(NOT EXISTS "${program}")
  message(FATAL_ERROR "the parent project built no program at ${program}")
endif()
if(CROSS)
  message("PASS: as a subproject, class-banner builds its program alone (not run: cross-built)")
  return()
endif()
execute_process(COMMAND "${program}" OUTPUT_FILE "${WORK_DIR}/out" RESULT_VARIABLE status)
file(READ "${WORK_DIR}/out" out)
file(READ "${EXPECTED}" banner)
if(NOT status EQUAL 0 OR NOT out STREQUAL banner)
  message(FATAL_ERROR "the program the parent built exited ${status} and printed:\n${out}")
endif()
message("PASS: as a subproject, class-banner builds its program alone, and it prints the banner")
