# The exact bytes of a plain run, with CMake alone, so that a wrong banner
# fails the suite wherever CMake runs, a shell or not: standard output is
# EXPECTED byte for byte, standard error is empty, and the status is 0.
#
# cmake -D EXPECTED=banner.out -D WORK_DIR=... -D "PROGRAM=[emulator;]program"
#       -P check-banner.cmake

cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
execute_process(COMMAND ${PROGRAM}
  INPUT_FILE "${EXPECTED}"
  OUTPUT_FILE "${WORK_DIR}/out" ERROR_FILE "${WORK_DIR}/err"
  RESULT_VARIABLE status TIMEOUT 60)
file(READ "${WORK_DIR}/err" err)
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${EXPECTED}" "${WORK_DIR}/out"
  RESULT_VARIABLE differs)
if(differs)
  file(READ "${EXPECTED}" want HEX)
  file(READ "${WORK_DIR}/out" got HEX)
  message(SEND_ERROR "the output is not the banner of ${EXPECTED}:\n"
    "expected (hex): ${want}\ngot (hex):      ${got}")
endif()
if(NOT err STREQUAL "")
  message(SEND_ERROR "standard error is not empty: ${err}")
endif()
if(NOT status STREQUAL "0")
  message(SEND_ERROR "the exit status is ${status}, not 0")
endif()
