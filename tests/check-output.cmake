# The banner's exact bytes from a plain run and a few arguments, with
# nothing but CMake, so that it runs wherever the program builds.  The cases
# that need a POSIX shell are in check-output.sh.
#
# cmake -D EXPECTED=FILE -D "PROGRAM=[EMULATOR;...;]PROGRAM" -P check-output.cmake

set(work_dir "${CMAKE_CURRENT_BINARY_DIR}/check-output")
file(REMOVE_RECURSE "${work_dir}")
file(MAKE_DIRECTORY "${work_dir}")
file(SHA256 "${EXPECTED}" expected_hash)
set(failed FALSE)

# check(DESCRIPTION INPUT_FILE ARGUMENT...): run the program with INPUT_FILE
# on standard input and expect the banner, nothing on standard error and
# status 0.  A program that waits for input fails after 10 seconds.
function(check description input_file)
  execute_process(COMMAND ${PROGRAM} ${ARGN}
    INPUT_FILE "${input_file}"
    OUTPUT_FILE "${work_dir}/out" ERROR_FILE "${work_dir}/err"
    RESULT_VARIABLE status TIMEOUT 10)
  set(problems "")
  if(NOT status STREQUAL "0")
    list(APPEND problems "exit status ${status}, expected 0")
  endif()
  file(SHA256 "${work_dir}/out" out_hash)
  if(NOT out_hash STREQUAL expected_hash)
    file(READ "${work_dir}/out" out HEX)
    list(APPEND problems "standard output differs from ${EXPECTED}; its bytes were: ${out}")
  endif()
  file(READ "${work_dir}/err" err)
  if(NOT err STREQUAL "")
    list(APPEND problems "standard error was not empty: ${err}")
  endif()
  if(problems)
    list(JOIN problems "\n  " problems)
    message("FAIL: ${description}\n  ${problems}")
    set(failed TRUE PARENT_SCOPE)
  else()
    message("PASS: ${description}")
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
