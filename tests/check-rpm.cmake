# The RPM package that cpack made (see check-pack.cmake): its name, license,
# architecture, summary and changelog; installed with rpm into a scratch
# root in the build tree, exactly the installed files, and a program there
# that prints the banner (under the emulator, when cross-built); erased,
# nothing of it left.
#
# cmake -D PACKAGES=... -D WORK_DIR=... -D PACKAGE=... -D VERSION=... -D ARCH=...
#       -D LICENSE=... -D SUMMARY=... -D "FILES=bin/class-banner;..."
#       -D EXPECTED=banner.out -D "EMULATOR=..." -D RPM=... -P check-rpm.cmake

cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/archive-checks.cmake)
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")

set(package "${PACKAGES}/${PACKAGE}-${VERSION}.${ARCH}.rpm")
if(NOT EXISTS "${package}")
  file(GLOB made "${PACKAGES}/*")
  message(FATAL_ERROR "cpack did not make ${package}; it made: ${made}")
endif()
check_checksum_file("${package}")

# Debian's rpm keeps its database in the home folder unless told where:
# here, inside the scratch root.
set(root "${WORK_DIR}/root")
set(rpm "${RPM}" --root "${root}" --dbpath /var/lib/rpm)

execute_process(COMMAND ${rpm} --query --package "${package}"
    "--queryformat=%{NAME}\\n%{VERSION}-%{RELEASE}\\n%{ARCH}\\n%{LICENSE}\\n%{SUMMARY}\\n%{CHANGELOGTEXT}\\n"
  OUTPUT_VARIABLE fields RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "rpm cannot read ${package}")
endif()
message(STATUS "fields:\n${fields}")
string(REPLACE "\n" ";" fields "${fields}")
set(expected "${PACKAGE};${VERSION};${ARCH};${LICENSE};${SUMMARY}")
list(SUBLIST fields 0 5 header)
if(NOT header STREQUAL expected)
  message(SEND_ERROR "the package says ${header}, expected ${expected}")
endif()
list(GET fields 5 changelog)
if(NOT changelog MATCHES "^- [A-Z]")
  message(SEND_ERROR "the package has no changelog entry")
endif()

run(${rpm} --initdb)
# --nodeps: the scratch root has no packages to satisfy a dynamic build's
# needs; --ignorearch: a cross-built package is for another machine.
run(${rpm} --install --nodeps --ignorearch "${package}")
check_installed_set("the RPM package" "${root}/usr" ${FILES})
list(GET FILES 0 program)
check_runs("the installed program" "${EXPECTED}" ${EMULATOR} "${root}/usr/${program}")

run(${rpm} --erase ${PACKAGE})
file(GLOB_RECURSE left LIST_DIRECTORIES FALSE RELATIVE "${root}" "${root}/usr/*")
if(left)
  message(SEND_ERROR "rpm --erase left ${left}")
endif()
