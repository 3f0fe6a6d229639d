# A cross build whose emulator is missing: it must configure with one word
# about it, build, and report the tests that run the program as not run,
# without a failure; a release build must refuse to configure instead.
#
# cmake -D SOURCE_DIR=... -D WORK_DIR=... -D GENERATOR=... -D TOOLCHAIN=...
#       -P check-without-emulator.cmake

cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK_DIR}")

execute_process(
  COMMAND "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${WORK_DIR}/release" -G "${GENERATOR}"
    "-DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN}" -D CMAKE_BUILD_TYPE=Release
    "-DCMAKE_CROSSCOMPILING_EMULATOR=" -D CLASS_BANNER_REQUIRE_ALL_TESTS=ON
  OUTPUT_VARIABLE configure_log ERROR_VARIABLE configure_log RESULT_VARIABLE status)
string(REGEX REPLACE "[ \n]+" " " flat_log "${configure_log}")
if(status EQUAL 0 OR NOT flat_log MATCHES "has no emulator to run it on this host")
  message(FATAL_ERROR "a release build without an emulator should stop at configure "
    "time and say why; it exited ${status}:\n${configure_log}")
endif()
file(REMOVE_RECURSE "${WORK_DIR}")

execute_process(
  COMMAND "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${WORK_DIR}" -G "${GENERATOR}"
    "-DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN}" -D CMAKE_BUILD_TYPE=Release
    "-DCMAKE_CROSSCOMPILING_EMULATOR="
  OUTPUT_VARIABLE configure_log ERROR_VARIABLE configure_log RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "configuring without an emulator failed:\n${configure_log}")
endif()
# Messages are wrapped to the width of a terminal.
string(REGEX REPLACE "[ \n]+" " " flat_log "${configure_log}")
string(REGEX MATCHALL "has no emulator" said "${flat_log}")
list(LENGTH said times)
if(NOT times EQUAL 1)
  message(FATAL_ERROR "configure should say once that there is no emulator, "
    "and said so ${times} times:\n${configure_log}")
endif()

execute_process(COMMAND "${CMAKE_COMMAND}" --build "${WORK_DIR}"
  OUTPUT_VARIABLE build_log ERROR_VARIABLE build_log RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "building without an emulator failed:\n${build_log}")
endif()

execute_process(COMMAND "${CMAKE_CTEST_COMMAND}" --test-dir "${WORK_DIR}" -C Release
  OUTPUT_VARIABLE test_log ERROR_VARIABLE test_log RESULT_VARIABLE status)
message("${test_log}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "without an emulator, tests failed instead of being left out")
endif()
if(NOT test_log MATCHES "output [.]+[*]+Not Run [(]Disabled[)]")
  message(FATAL_ERROR "without an emulator, the output test should be listed as not run")
endif()
message("PASS: without an emulator, nothing fails and the program's tests are not run")
