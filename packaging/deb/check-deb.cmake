# The Debian package that cpack made (see check-pack.cmake): its name and
# control fields, an architecture that agrees with the program's ELF
# machine, exactly the installed files and Debian's own, entries owned by
# 0/0 with ordinary modes and the commit's time, a checksum file, and a
# program that runs from the unpacked package (under the emulator, when
# cross-built).
#
# cmake -D PACKAGES=... -D WORK_DIR=... -D PACKAGE=... -D VERSION=... -D ARCH=...
#       -D "FILES=bin/class-banner;..." -D EPOCH=... -D EXPECTED=banner.out
#       -D "EMULATOR=..." -D DPKG_DEB=... -D ELF_MACHINE=... -D ELF_CLASS=...
#       -D ELF_BYTE_ORDER=... [-D ELF_FLOAT_ABI=...] -P check-deb.cmake

cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/../package-helpers.cmake)
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")

set(deb "${PACKAGES}/${PACKAGE}_${VERSION}_${ARCH}.deb")
require_package("${deb}")
check_checksum_file("${deb}")

# The package's own members, as ar lists them: 0644 and owned by 0/0
# whatever the umask of the builder.  (strip-nondeterminism writes the mode
# without a file type, which dpkg takes as a file and CMake lists as "?".)
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar tvf "${deb}" OUTPUT_VARIABLE members)
message(STATUS "${deb} holds:\n${members}")
string(REGEX MATCHALL "[^\n]+" members "${members}")
list(LENGTH members count)
if(NOT count EQUAL 3)
  message(SEND_ERROR "a Debian package holds three members, and this one ${count}")
endif()
foreach(member IN LISTS members)
  if(NOT member MATCHES "^[-?]rw-r--r-- +[0-9]+ +(0|root) +(0|root) ")
    message(SEND_ERROR "this member is not 0644 and owned by 0/0: ${member}")
  endif()
endforeach()

# dpkg-deb --field prints the fields in the order asked, one a line.
set(fields Package Version Architecture Section Priority Maintainer Description)
execute_process(COMMAND "${DPKG_DEB}" --field "${deb}" ${fields}
  OUTPUT_VARIABLE control RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "dpkg-deb cannot read ${deb}")
endif()
message(STATUS "control fields:\n${control}")
# field value, as a regular expression
set(expected_fields
  "Package" "${PACKAGE}"
  "Version" "${VERSION}"
  "Architecture" "${ARCH}"
  "Section" "utils"
  "Priority" "optional"
  "Maintainer" "[^<>]*[^ <>][^<>]* <[^@<> ]+@[^@<> ]+>"
  "Description" "[^\n]+(\n [^\n]+)+")
while(expected_fields)
  list(POP_FRONT expected_fields field value)
  if(NOT control MATCHES "(^|\n)${field}: ${value}(\n[A-Z]|\n?$)")
    message(SEND_ERROR "the ${field} field is not '${value}'")
  endif()
endwhile()

run("${DPKG_DEB}" --extract "${deb}" "${WORK_DIR}/unpacked")
list(GET FILES 0 program)
set(unpacked_program "${WORK_DIR}/unpacked/usr/${program}")
check_elf_header("${unpacked_program}")

check_installed_set("the Debian package" "${WORK_DIR}/unpacked/usr" ${FILES})

execute_process(COMMAND "${DPKG_DEB}" --fsys-tarfile "${deb}"
  OUTPUT_FILE "${WORK_DIR}/data.tar" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "dpkg-deb cannot read the files of ${deb}")
endif()
set(WORK_DIR "${WORK_DIR}/data")
check_entries("${WORK_DIR}.tar" "${EPOCH}" entries "${program}")

check_runs("the unpacked package's program" "${EXPECTED}" ${EMULATOR} "${unpacked_program}")

# The copyright file names the program's license as Debian does, and holds
# its text; the paragraphs of the code linked into it follow (the notices
# test checks those).
file(READ "${WORK_DIR}/../unpacked/usr/share/doc/${PACKAGE}/copyright" copyright)
if(NOT copyright MATCHES "^Format: [^\n]*\n([A-Z][^\n]*\n)*\nFiles: \\*\nCopyright: [^\n]+\nLicense: Expat\n Permission is hereby granted[^\n]*\n( [^\n]*\n)+(\n|$)")
  message(SEND_ERROR "the copyright file does not give the Expat license's text:\n${copyright}")
endif()
