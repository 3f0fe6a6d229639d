# Helpers for the release layer's checks: what an archive or a package
# holds, its entries' owners, modes, order and times, and the machine its
# program is for.  They build on the core's (tests/helpers.cmake).

include(${CMAKE_CURRENT_LIST_DIR}/../tests/helpers.cmake)

# check_checksum_file(ARCHIVE): ARCHIVE.sha256 holds ARCHIVE's SHA-256 and
# name, as sha256sum writes them.
function(check_checksum_file archive)
  cmake_path(GET archive FILENAME name)
  if(NOT EXISTS "${archive}.sha256")
    message(SEND_ERROR "there is no checksum file ${name}.sha256 beside the archive")
    return()
  endif()
  file(SHA256 "${archive}" hash)
  file(READ "${archive}.sha256" checksum_line)
  if(NOT checksum_line STREQUAL "${hash}  ${name}\n")
    message(SEND_ERROR "${name}.sha256 does not describe ${name}: it reads '${checksum_line}', "
      "and the archive's SHA-256 is ${hash}")
  endif()
endfunction()

# check_entries(ARCHIVE EPOCH PATHS_VAR [PROGRAM]): the entries have the
# owners and modes of check_modes_and_owners, and come sorted by name;
# unpacked, every file carries the time EPOCH.  Sets PATHS_VAR to the
# entries' paths.
function(check_entries archive epoch paths_var)
  set(program "${ARGV3}")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E tar tvf "${archive}"
    OUTPUT_VARIABLE listing RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cannot list ${archive}")
  endif()
  message(STATUS "${archive} holds:\n${listing}")
  # mode, links, owner, group, size, date and time (three words), path
  check_modes_and_owners("${listing}"
    "^([-dlrwxsStT]+) +[0-9]+ +([^ ]+) +([^ ]+) +[0-9]+ +[^ ]+ +[^ ]+ +[^ ]+ +(.+)$"
    "${program}" paths)
  set(sorted ${paths})
  list(SORT sorted)
  if(NOT sorted STREQUAL paths)
    message(SEND_ERROR "the entries of ${archive} are not sorted by name")
  endif()

  set(unpacked "${WORK_DIR}/unpacked")
  file(REMOVE_RECURSE "${unpacked}")
  file(MAKE_DIRECTORY "${unpacked}")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E tar xf "${archive}"
    WORKING_DIRECTORY "${unpacked}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cannot unpack ${archive}")
  endif()
  foreach(path IN LISTS paths)
    # The top entry that dpkg-deb writes, "./", is the unpacking folder
    # itself, whose time cmake -E tar leaves as it is.
    if(path STREQUAL "./")
      continue()
    endif()
    file(TIMESTAMP "${unpacked}/${path}" time "%s" UTC)
    if(NOT time STREQUAL epoch)
      message(SEND_ERROR "${path} carries the time ${time}, not ${epoch}")
    endif()
  endforeach()
  set(${paths_var} "${paths}" PARENT_SCOPE)
endfunction()

# check_modes_and_owners(LISTING LINE_REGEX PROGRAM PATHS_VAR): each line
# of LISTING, read with LINE_REGEX into mode, owner, group and path, is an
# entry owned by 0/0 (or root/root), whatever the builder's user; whose
# mode, whatever the builder's umask, is 0755 for a directory and the
# program (the entry whose path ends in /PROGRAM, or any entry that is
# executable when PROGRAM is empty), and 0644 for any other file.  The one
# reader of the listings of tar and rpm alike.  Sets PATHS_VAR to the
# paths, in the listing's order.
function(check_modes_and_owners listing line_regex program paths_var)
  string(REGEX MATCHALL "[^\n]+" lines "${listing}")
  set(paths "")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "${line_regex}")
      message(SEND_ERROR "cannot read this line of the listing: ${line}")
      continue()
    endif()
    set(mode ${CMAKE_MATCH_1})
    set(owner "${CMAKE_MATCH_2}/${CMAKE_MATCH_3}")
    set(path "${CMAKE_MATCH_4}")
    list(APPEND paths "${path}")
    if(NOT owner MATCHES "^(0|root)/(0|root)$")
      message(SEND_ERROR "${path} is owned by ${owner}, not 0/0")
    endif()
    # A line of the listing holds no newline: "/PROGRAM\n" is found in
    # "PATH\n" only where PATH ends in /PROGRAM.
    string(FIND "${path}\n" "/${program}\n" program_at)
    if(mode MATCHES "^d" OR path MATCHES "/$")
      set(want drwxr-xr-x)
    elseif((program AND program_at GREATER -1) OR (NOT program AND mode MATCHES "x"))
      set(want -rwxr-xr-x)
    else()
      set(want -rw-r--r--)
    endif()
    if(NOT mode STREQUAL want)
      message(SEND_ERROR "${path} has the mode ${mode}, not ${want}")
    endif()
  endforeach()
  set(${paths_var} "${paths}" PARENT_SCOPE)
endfunction()

# require_package(FILE): cpack made FILE, or the test stops and says what
# it made instead.
function(require_package file)
  if(NOT EXISTS "${file}")
    cmake_path(GET file PARENT_PATH dir)
    directory_entries(made "${dir}")
    message(FATAL_ERROR "cpack did not make ${file}; it made: ${made}")
  endif()
endfunction()

# check_runs(WHAT EXPECTED_FILE COMMAND...): the program that COMMAND runs
# passes the program tests' output cases, run by their driver
# (check-output.sh, with BASH from the test's definitions).
function(check_runs what expected_file)
  execute_process(
    COMMAND "${BASH}" "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../tests/check-output.sh"
      output "${expected_file}" ${ARGN}
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(SEND_ERROR "${what}: ${ARGN} did not print the banner as it should")
  else()
    message(STATUS "${what}: ${ARGN} prints the banner")
  endif()
endfunction()

# check_elf_header(PROGRAM): the ELF PROGRAM is for the machine that the
# target's file names (targets/): its e_machine (ELF_MACHINE, in decimal as
# in elf.h), its class (ELF_CLASS: 32 or 64), its byte order
# (ELF_BYTE_ORDER: little or big) and, for 32-bit ARM, its float ABI
# (ELF_FLOAT_ABI: soft or hard), from the test's definitions.  The
# packages' architectures are that file's too, so a program for another
# machine, or one that two machines differing only in byte order would
# both take, fails here rather than ship under the wrong name.
function(check_elf_header program)
  if(NOT ELF_MACHINE OR NOT ELF_CLASS OR NOT ELF_BYTE_ORDER)
    message(FATAL_ERROR "the target's file names no ELF machine, class and byte order "
      "(target_elf_machine, target_elf_class, target_elf_byte_order)")
  endif()
  file(READ "${program}" magic LIMIT 4 HEX)
  if(NOT magic STREQUAL "7f454c46")
    message(SEND_ERROR "${program} is not an ELF file")
    return()
  endif()
  file(READ "${program}" class OFFSET 4 LIMIT 1 HEX)
  file(READ "${program}" byte_order OFFSET 5 LIMIT 1 HEX)
  file(READ "${program}" machine OFFSET 18 LIMIT 2 HEX)
  # EI_CLASS and EI_DATA: 1 is 32-bit and little-endian, 2 is 64-bit and
  # big-endian.
  set(class_01 32)
  set(class_02 64)
  set(byte_order_01 little)
  set(byte_order_02 big)
  set(found_class "${class_${class}}")
  set(found_byte_order "${byte_order_${byte_order}}")
  if(found_byte_order STREQUAL "little")
    string(REGEX REPLACE "^(..)(..)$" "\\2\\1" machine "${machine}")
  endif()
  math(EXPR found_machine "0x${machine}")
  set(found_float "")
  if(found_machine EQUAL 40)
    # EM_ARM: e_flags of a 32-bit ELF file; EF_ARM_ABI_FLOAT_HARD is 0x400.
    file(READ "${program}" flags OFFSET 36 LIMIT 4 HEX)
    if(found_byte_order STREQUAL "little")
      string(SUBSTRING "${flags}" 2 2 second_byte)
    else()
      string(SUBSTRING "${flags}" 4 2 second_byte)
    endif()
    math(EXPR hard "0x${second_byte} & 0x04")
    if(hard)
      set(found_float hard)
    else()
      set(found_float soft)
    endif()
  endif()
  set(found "machine ${found_machine}, ${found_class}-bit, ${found_byte_order}-endian")
  set(want "machine ${ELF_MACHINE}, ${ELF_CLASS}-bit, ${ELF_BYTE_ORDER}-endian")
  if(found_float OR ELF_FLOAT_ABI)
    string(APPEND found ", ${found_float}-float")
    string(APPEND want ", ${ELF_FLOAT_ABI}-float")
  endif()
  if(NOT found STREQUAL want)
    message(SEND_ERROR "${program} is for ELF ${found}; the target's file says ${want}")
  else()
    message(STATUS "${program} is for ELF ${found}, as the target's file says")
  endif()
endfunction()
