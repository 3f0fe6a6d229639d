# Helpers for the package tests: run a command or stop, and check what an
# archive holds: its entries' owners, modes, order and times.

# run(COMMAND...): run it, and stop the test if it fails.
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "failed (${status}): ${ARGN}")
  endif()
endfunction()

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

# check_entries(ARCHIVE EPOCH PATHS_VAR [PROGRAM]): every entry is owned
# by 0/0; directories and the program (the entry whose path ends in
# /PROGRAM, or any entry that is executable when none is named) are 0755
# and other files
# 0644; the entries come sorted by name; unpacked, every file carries the
# time EPOCH.  Sets PATHS_VAR to the entries' paths.
function(check_entries archive epoch paths_var)
  set(program "${ARGV3}")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E tar tvf "${archive}"
    OUTPUT_VARIABLE listing RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cannot list ${archive}")
  endif()
  message(STATUS "${archive} holds:\n${listing}")
  string(REGEX REPLACE "\n$" "" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(paths "")
  foreach(line IN LISTS lines)
    # mode, links, owner, group, size, date and time (three words), path
    if(NOT line MATCHES "^([-dlrwxsStT]+) +[0-9]+ +([^ ]+) +([^ ]+) +[0-9]+ +[^ ]+ +[^ ]+ +[^ ]+ +(.+)$")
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
    string(LENGTH "/${program}" tail_length)
    string(LENGTH "${path}" path_length)
    math(EXPR tail_start "${path_length} - ${tail_length}")
    set(tail "")
    if(tail_start GREATER_EQUAL 0)
      string(SUBSTRING "${path}" ${tail_start} -1 tail)
    endif()
    if(path MATCHES "/$")
      expected_mode(want directory)
    elseif((program AND tail STREQUAL "/${program}")
        OR (NOT program AND mode MATCHES "x"))
      expected_mode(want program)
    else()
      expected_mode(want file)
    endif()
    if(NOT mode STREQUAL want)
      message(SEND_ERROR "${path} has the mode ${mode}, not ${want}")
    endif()
  endforeach()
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

# check_installed_set(WHAT DIR EXPECTED...): DIR holds exactly the files
# EXPECTED, paths relative to DIR: the one check of what is installed, for
# cmake --install, the archive and every package alike.
function(check_installed_set what dir)
  file(GLOB_RECURSE found LIST_DIRECTORIES FALSE RELATIVE "${dir}" "${dir}/*")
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

# expected_mode(VAR KIND): the mode that every archive and package gives a
# directory, the program, or any other file.
function(expected_mode var kind)
  if(kind STREQUAL "directory")
    set(${var} drwxr-xr-x PARENT_SCOPE)
  elseif(kind STREQUAL "program")
    set(${var} -rwxr-xr-x PARENT_SCOPE)
  else()
    set(${var} -rw-r--r-- PARENT_SCOPE)
  endif()
endfunction()

# require_package(FILE): cpack made FILE, or the test stops and says what
# it made instead.
function(require_package file)
  if(NOT EXISTS "${file}")
    cmake_path(GET file PARENT_PATH dir)
    file(GLOB made "${dir}/*")
    message(FATAL_ERROR "cpack did not make ${file}; it made: ${made}")
  endif()
endfunction()

# check_runs(WHAT EXPECTED_FILE COMMAND...): the program that COMMAND runs
# passes the program tests' output cases, run by their driver
# (check-output.sh, with BASH from the test's definitions).
set(package_helpers_dir ${CMAKE_CURRENT_LIST_DIR})
function(check_runs what expected_file)
  execute_process(
    COMMAND "${BASH}" "${package_helpers_dir}/check-output.sh" output "${expected_file}" ${ARGN}
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(SEND_ERROR "${what}: ${ARGN} did not print the banner as it should")
  else()
    message(STATUS "${what}: ${ARGN} prints the banner")
  endif()
endfunction()

# elf_architecture(PROGRAM DEB_VAR RPM_VAR): the Debian names of the
# machines that the ELF PROGRAM runs on, and its RPM name, from its
# header's class, byte order, e_machine and, for 32-bit ARM, the float ABI
# in e_flags: a soft-float program runs on armel and armhf systems alike.
# Empty for another machine.  The one table of machines in the tree.
function(elf_architecture program deb_var rpm_var)
  #  e_machine  class  float ABI   Debian       RPM
  set(machines
    "003e 02 -    amd64        x86_64"
    "0003 01 -    i386         i686"
    "00b7 02 -    arm64        aarch64"
    "0028 01 soft armel|armhf  armv5tel"
    "0028 01 hard armhf        armv7hl"
    "00f3 02 -    riscv64      riscv64"
    "0015 02 -    ppc64el      ppc64le"
    "0016 02 -    s390x        s390x")
  file(READ "${program}" magic LIMIT 4 HEX)
  file(READ "${program}" class OFFSET 4 LIMIT 1 HEX)
  file(READ "${program}" byte_order OFFSET 5 LIMIT 1 HEX)
  file(READ "${program}" machine OFFSET 18 LIMIT 2 HEX)
  set(${deb_var} "" PARENT_SCOPE)
  set(${rpm_var} "" PARENT_SCOPE)
  if(NOT magic STREQUAL "7f454c46")
    message(SEND_ERROR "${program} is not an ELF file")
    return()
  endif()
  # Little-endian (1) or big-endian (2): the table reads the big-endian way.
  if(byte_order STREQUAL "01")
    string(REGEX REPLACE "^(..)(..)$" "\\2\\1" machine "${machine}")
  endif()
  set(float -)
  if(machine STREQUAL "0028")
    # e_flags of a 32-bit ELF file; EF_ARM_ABI_FLOAT_HARD is 0x400.
    file(READ "${program}" flags OFFSET 36 LIMIT 4 HEX)
    if(byte_order STREQUAL "01")
      string(SUBSTRING "${flags}" 2 2 second_byte)
    else()
      string(SUBSTRING "${flags}" 4 2 second_byte)
    endif()
    math(EXPR hard "0x${second_byte} & 0x04")
    if(hard)
      set(float hard)
    else()
      set(float soft)
    endif()
  endif()
  foreach(row IN LISTS machines)
    string(REGEX MATCHALL "[^ ]+" row "${row}")
    list(GET row 0 row_machine)
    list(GET row 1 row_class)
    list(GET row 2 row_float)
    if(row_machine STREQUAL machine AND row_class STREQUAL class AND row_float STREQUAL float)
      list(GET row 3 debian)
      string(REPLACE "|" ";" debian "${debian}")
      list(GET row 4 rpm)
      set(${deb_var} "${debian}" PARENT_SCOPE)
      set(${rpm_var} ${rpm} PARENT_SCOPE)
    endif()
  endforeach()
endfunction()
