# The banner's exact bytes from a plain run and a few arguments, with
# nothing but CMake, so that it runs wherever the program builds.  The cases
# that need a POSIX shell are in check-output.sh.
#
# cmake -D EXPECTED=FILE -D "PROGRAM=[EMULATOR;...;]PROGRAM" -P check-output.cmake

cmake_minimum_required(VERSION 3.25)

set(work_dir "${CMAKE_CURRENT_BINARY_DIR}/check-output")
file(REMOVE_RECURSE "${work_dir}")
file(MAKE_DIRECTORY "${work_dir}")
file(READ "${EXPECTED}" expected HEX)
set(failed FALSE)

# check(DESCRIPTION INPUT_FILE ARGUMENT...): run the program with INPUT_FILE
# on standard input and expect the banner, nothing on standard error and
# status 0.  A program that waits for input fails after 10 seconds.  A
# failed case prints what was expected, what came, and the bytes that came,
# in hexadecimal, as check-output.sh does.
function(check description input_file)
  execute_process(COMMAND ${PROGRAM} ${ARGN}
    INPUT_FILE "${input_file}"
    OUTPUT_FILE "${work_dir}/out" ERROR_FILE "${work_dir}/err"
    RESULT_VARIABLE status TIMEOUT 10)
  set(problems "")
  if(NOT status STREQUAL "0")
    list(APPEND problems "exit status: expected 0, got ${status}")
  endif()
  file(READ "${work_dir}/out" out HEX)
  if(NOT out STREQUAL expected)
    list(APPEND problems "standard output: expected ${expected}, got ${out}")
  endif()
  file(READ "${work_dir}/err" err HEX)
  if(NOT err STREQUAL "")
    file(READ "${work_dir}/err" err_text)
    list(APPEND problems "standard error: expected , got ${err}"
      "standard error, as text: ${err_text}")
  endif()
  if(problems)
    list(JOIN problems "\n  " problems)
    message("FAIL: output: ${description}\n  ${problems}")
    set(failed TRUE PARENT_SCOPE)
  else()
    message("PASS: output: ${description}")
  endif()
endfunction()

file(TOUCH "${work_dir}/empty")
set(no_input "${work_dir}/empty")

check("plain run"                   "${no_input}")
check("option-like words"           "${no_input}" --help --version -h -n -- -)
check("wildcards"                   "${no_input}" "*" "?" "[a-z]*" "~")
check("words with blanks"           "${no_input}" "two words" " " "a  b")
check("standard input holds text"   "${EXPECTED}")

if(failed)
  message(FATAL_ERROR "some cases failed")
endif()
