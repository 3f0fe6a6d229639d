# The RPM package that cpack made (see check-pack.cmake): its name, license,
# architecture (agreeing with the program's ELF machine), summary and changelog,
# no requirement beyond rpm's own features for a static program, no relocation,
# its files' owners and modes; installed with rpm into a scratch
# root in the build tree, exactly the installed files, and a program there
# that prints the banner (under the emulator, when cross-built); erased,
# nothing of it left.
#
# cmake -D PACKAGES=... -D WORK_DIR=... -D PACKAGE=... -D VERSION=... -D ARCH=...
#       -D LICENSE=... -D SUMMARY=... -D STATIC=ON|OFF -D "FILES=bin/class-banner;..."
#       -D EXPECTED=banner.out -D "EMULATOR=..." -D RPM=... -D ELF_MACHINE=...
#       -D ELF_CLASS=... -D ELF_BYTE_ORDER=... [-D ELF_FLOAT_ABI=...] -P check-rpm.cmake

cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/../package-helpers.cmake)
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")

set(package "${PACKAGES}/${PACKAGE}-${VERSION}.${ARCH}.rpm")
require_package("${package}")
check_checksum_file("${package}")

# Debian's rpm keeps its database in the home folder unless told where:
# here, inside the scratch root.  rpm reads a package's path as a pattern,
# so it is given from the package's own folder, by its name alone.
set(root "${WORK_DIR}/root")
set(rpm ${CMAKE_COMMAND} -E chdir "${PACKAGES}" "${RPM}" --root "${root}" --dbpath /var/lib/rpm)
set(package_name "./${PACKAGE}-${VERSION}.${ARCH}.rpm")

execute_process(COMMAND ${rpm} --query --package "${package_name}"
    "--queryformat=%{NAME}\\n%{VERSION}-%{RELEASE}\\n%{ARCH}\\n%{LICENSE}\\n%{SUMMARY}\\n%{CHANGELOGTEXT}\\n"
  OUTPUT_VARIABLE fields RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "rpm cannot read ${package}")
endif()
message(STATUS "fields:\n${fields}")
string(REPLACE "\n" ";" fields "${fields}")
# The License names the program's own license first; the components' that
# follow it, the notices test checks (check_notices.py).
list(GET fields 3 license)
if(license MATCHES "^${LICENSE} AND ")
  list(REMOVE_AT fields 3)
  list(INSERT fields 3 "${LICENSE}")
endif()
set(expected "${PACKAGE};${VERSION};${ARCH};${LICENSE};${SUMMARY}")
list(SUBLIST fields 0 5 header)
if(NOT header STREQUAL expected)
  message(SEND_ERROR "the package says ${header}, expected ${expected}")
endif()
list(GET fields 5 changelog)
if(NOT changelog MATCHES "^- [A-Z]")
  message(SEND_ERROR "the package has no changelog entry")
endif()

# A static program needs nothing of the system: the package requires rpm's
# own features alone.  Its files go where it puts them: it is not
# relocatable.
execute_process(COMMAND ${rpm} --query --package "${package_name}" --requires
  OUTPUT_VARIABLE requires COMMAND_ERROR_IS_FATAL ANY)
message(STATUS "requires:\n${requires}")
if(STATIC)
  string(REGEX MATCHALL "[^\n]+" requires "${requires}")
  list(FILTER requires EXCLUDE REGEX "^rpmlib\\(")
  if(requires)
    message(SEND_ERROR "the static program's package requires ${requires}")
  endif()
endif()
execute_process(COMMAND ${rpm} --query --package "${package_name}" --queryformat=%{PREFIXES}
  OUTPUT_VARIABLE prefixes COMMAND_ERROR_IS_FATAL ANY)
if(NOT prefixes STREQUAL "(none)")
  message(SEND_ERROR "the package is relocatable, from ${prefixes}")
endif()

# Owned by root; directories and the program 0755, other files 0644,
# whatever the umask of the builder.
list(GET FILES 0 program)
execute_process(COMMAND ${rpm} --query --package "${package_name}"
    "--queryformat=[%{FILEMODES:perms} %{FILEUSERNAME} %{FILEGROUPNAME} %{FILENAMES}\n]"
  OUTPUT_VARIABLE listing RESULT_VARIABLE status)
message(STATUS "files:\n${listing}")
check_modes_and_owners("${listing}" "^([^ ]+) ([^ ]+) ([^ ]+) (.+)$" "${program}" paths)

run(${rpm} --initdb)
# --nodeps: the scratch root has no packages to satisfy a dynamic build's
# needs; --ignorearch: a cross-built package is for another machine.
run(${rpm} --install --nodeps --ignorearch "${package_name}")
check_installed_set("the RPM package" "${root}/usr" ${FILES})
check_elf_header("${root}/usr/${program}")
check_runs("the installed program" "${EXPECTED}" ${EMULATOR} "${root}/usr/${program}")

run(${rpm} --erase ${PACKAGE})
directory_entries(entries "${root}/usr" RECURSE)
set(left "")
foreach(entry IN LISTS entries)
  if(NOT IS_DIRECTORY "${root}/usr/${entry}")
    list(APPEND left "${entry}")
  endif()
endforeach()
if(left)
  message(SEND_ERROR "rpm --erase left ${left}")
endif()
