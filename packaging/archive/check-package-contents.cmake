# What cpack made of the build (see check-pack.cmake): one archive, named
# for the platform, with exactly the installed files under one top
# directory, and its checksum file; the program stripped, and linked as the
# linkage test wants it; no packed file naming the directories it was built
# in; and entries that say nothing of who packed them (see
# package-helpers.cmake).
#
# cmake -D BUILD_DIR=... -D SOURCE_DIR=... -D PACKAGES=... -D WORK_DIR=...
#       -D "FILES=bin/class-banner;..." -D OBJDUMP=... -D SANITIZED=ON|OFF
#       -D EPOCH=... -D BASH=... -D LINK=static|dynamic|"" -D C_LIBRARY=...
#       -P check-package-contents.cmake

cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/../package-helpers.cmake)
file(REMOVE_RECURSE "${WORK_DIR}")

directory_entries(made "${PACKAGES}")
set(archives "")
foreach(file IN LISTS made)
  if(file MATCHES "\\.(tar\\.gz|zip)$")
    list(APPEND archives "${PACKAGES}/${file}")
  endif()
endforeach()
list(LENGTH archives count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "cpack made ${count} archives, expected one: ${archives}")
endif()
set(archive ${archives})
check_checksum_file("${archive}")

cmake_path(GET archive FILENAME archive_name)
string(REGEX REPLACE "\\.(tar\\.gz|zip)$" "" top "${archive_name}")
list(GET FILES 0 program)
check_entries("${archive}" "${EPOCH}" entries "${program}")
foreach(entry IN LISTS entries)
  if(NOT entry MATCHES "^${top}/")
    message(SEND_ERROR "${entry} is not under the archive's top folder ${top}/")
  endif()
endforeach()
check_installed_set("the archive" "${WORK_DIR}/unpacked/${top}" ${FILES})

set(packed_program "${WORK_DIR}/unpacked/${top}/${program}")
if(OBJDUMP)
  execute_process(COMMAND "${OBJDUMP}" --section-headers --syms "${packed_program}"
    OUTPUT_VARIABLE headers RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(SEND_ERROR "${OBJDUMP} cannot read the packed ${program}")
  elseif(headers MATCHES "[ \t](\\.debug[_a-z]*)")
    message(SEND_ERROR "the packed program still has debug sections (${CMAKE_MATCH_1})")
  elseif(headers MATCHES "SYMBOL TABLE:\n[^\n]*[^ \n]" AND NOT headers MATCHES "SYMBOL TABLE:\nno symbols")
    message(SEND_ERROR "the packed program still has its symbol table")
  endif()
endif()

# The packed program passes the linkage check as well; stripping has
# rewritten a Windows program's header, whose time must be the commit's.
if(LINK)
  run("${BASH}" "${SOURCE_DIR}/tests/check-linkage.sh" "${OBJDUMP}" ${LINK} ${C_LIBRARY}
    "${packed_program}" ${EPOCH})
endif()

# A sanitizer names the source files in its reports, by design.
if(SANITIZED)
  message(STATUS "not looked for: build directories in the packed files of a sanitizer build")
else()
  directory_entries(packed_files "${WORK_DIR}/unpacked" RECURSE)
  foreach(file IN LISTS packed_files)
    set(file "${WORK_DIR}/unpacked/${file}")
    if(IS_DIRECTORY "${file}")
      continue()
    endif()
    file(STRINGS "${file}" strings ENCODING UTF-8)
    foreach(dir IN ITEMS "${SOURCE_DIR}" "${BUILD_DIR}")
      string(FIND "${strings}" "${dir}" found)
      if(NOT found EQUAL -1)
        message(SEND_ERROR "${file} names the directory ${dir}")
      endif()
    endforeach()
  endforeach()
endif()
