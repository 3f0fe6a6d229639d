# Writes DIST_DIR/NAME.buildinfo, and its checksum file: the Debian release
# and the exact version of every installed package that shapes the bytes
# of the releases, in the form of Debian's .buildinfo files.
#
# cmake -D SOURCE_DIR=... -D NAME=<name>-<version> -D DIST_DIR=... -P BuildInfo.cmake
# or, from cpack, the same as CPACK_CLASS_BANNER_* variables.
#
# Which packages: those that debian-packages.txt names for the jobs build
# and release and for each configure preset that a release-* workflow in
# CMakePresets.json uses, less the emulators, which only run the tests;
# and all that those depend on (Depends and Pre-Depends), as installed.
# A package that is not installed is left out: the file records the
# machine, whose releases can be only what its packages make.  Nothing
# about who built, where or when is written, so every release workflow on
# one machine, and every machine with the same packages, writes the same
# file.  Without dpkg (not a Debian-like system) there is no such record,
# and none is written.

cmake_minimum_required(VERSION 3.25)

if(CPACK_CLASS_BANNER_SOURCE_DIR)
  set(SOURCE_DIR "${CPACK_CLASS_BANNER_SOURCE_DIR}")
  set(NAME "${CPACK_CLASS_BANNER_NAME}")
  set(DIST_DIR "${CPACK_OUTPUT_FILE_PREFIX}")
endif()

# Run the emulators, but put nothing into the archives.
set(emulators qemu-user wine64 wine)

find_program(DPKG_QUERY dpkg-query)
if(NOT DPKG_QUERY OR NOT EXISTS /etc/os-release)
  message(STATUS "No dpkg-query or /etc/os-release here: no ${NAME}.buildinfo")
  return()
endif()
set(c_locale ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 --unset=LANGUAGE)

# The jobs, and their packages.
set(jobs build release)
file(READ "${SOURCE_DIR}/CMakePresets.json" presets)
string(JSON count LENGTH "${presets}" workflowPresets)
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  string(JSON workflow GET "${presets}" workflowPresets ${i} name)
  if(workflow MATCHES "^release-")
    string(JSON configure GET "${presets}" workflowPresets ${i} steps 0 name)
    list(APPEND jobs ${configure})
  endif()
endforeach()
set(roots "")
file(STRINGS "${SOURCE_DIR}/debian-packages.txt" lines)
foreach(line IN LISTS lines)
  string(REGEX REPLACE "#.*" "" line "${line}")
  string(REGEX MATCHALL "[^ \t]+" words "${line}")
  if(NOT words)
    continue()
  endif()
  list(POP_FRONT words job)
  if(job IN_LIST jobs)
    list(APPEND roots ${words})
  endif()
endforeach()
list(REMOVE_ITEM roots ${emulators})
list(REMOVE_DUPLICATES roots)

# Every installed package: its version, what it provides and depends on.
execute_process(COMMAND ${c_locale} dpkg --print-architecture
  OUTPUT_VARIABLE native OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
execute_process(
  COMMAND ${c_locale} ${DPKG_QUERY} --show --showformat
    "\${db:Status-Abbrev}\t\${Package}\t\${Architecture}\t\${Version}\t\${Provides}\t\${Pre-Depends}, \${Depends}\n"
  OUTPUT_VARIABLE database COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE ";" "," database "${database}")
string(REPLACE "\n" ";" database "${database}")
foreach(entry IN LISTS database)
  if(NOT entry MATCHES "^[ih]i \t([^\t]*)\t([^\t]*)\t([^\t]*)\t([^\t]*)\t(.*)$")
    continue()
  endif()
  set(package "${CMAKE_MATCH_1}")
  set(key "${CMAKE_MATCH_1}:${CMAKE_MATCH_2}")
  list(APPEND "arch_of_${package}" "${CMAKE_MATCH_2}")
  set("version_of_${key}" "${CMAKE_MATCH_3}")
  set("depends_of_${key}" "${CMAKE_MATCH_5}")
  string(REGEX REPLACE "\\([^)]*\\)" "" provides "${CMAKE_MATCH_4}")
  string(REGEX MATCHALL "[^ ,]+" provides "${provides}")
  foreach(virtual IN LISTS provides)
    list(APPEND "provider_of_${virtual}" "${key}")
  endforeach()
endforeach()

# resolve(VAR NAME[:ARCH] FOR_ARCH): the installed package (name:arch) that
# a dependency of a FOR_ARCH package on NAME means, or "" if none is.  Its
# own architecture first, then the machine's, then any.
function(resolve var atom for_arch)
  set(arch "")
  if(atom MATCHES "^([^:]+):(.+)$")
    set(atom "${CMAKE_MATCH_1}")
    set(qualifier "${CMAKE_MATCH_2}")
    if(NOT qualifier MATCHES "^(any|native)$")
      set(arch "${qualifier}")
    endif()
  endif()
  set(candidates "")
  foreach(a IN LISTS "arch_of_${atom}")
    list(APPEND candidates "${atom}:${a}")
  endforeach()
  list(APPEND candidates ${provider_of_${atom}})
  set(${var} "" PARENT_SCOPE)
  if(arch)
    set(order "${arch}")
  else()
    set(order "${for_arch}" "${native}" all "*")
  endif()
  foreach(preferred IN LISTS order)
    foreach(candidate IN LISTS candidates)
      if(preferred STREQUAL "*" OR candidate MATCHES ":${preferred}$")
        set(${var} "${candidate}" PARENT_SCOPE)
        return()
      endif()
    endforeach()
  endforeach()
endfunction()

set(queue "")
foreach(root IN LISTS roots)
  resolve(key "${root}" "${native}")
  if(key)
    list(APPEND queue "${key}")
  else()
    message(STATUS "${NAME}.buildinfo: ${root} is not installed")
  endif()
endforeach()
set(recorded "")
while(queue)
  list(POP_FRONT queue key)
  if(key IN_LIST recorded)
    continue()
  endif()
  list(APPEND recorded "${key}")
  string(REGEX REPLACE "^.*:" "" key_arch "${key}")
  string(REGEX REPLACE "\\([^)]*\\)|\\[[^]]*\\]|<[^>]*>| " "" depends "${depends_of_${key}}")
  string(REPLACE "," ";" depends "${depends}")
  foreach(alternatives IN LISTS depends)
    if(alternatives STREQUAL "")
      continue()
    endif()
    string(REPLACE "|" ";" alternatives "${alternatives}")
    foreach(atom IN LISTS alternatives)
      resolve(dependency "${atom}" "${key_arch}")
      if(dependency)
        list(APPEND queue "${dependency}")
        break()
      endif()
    endforeach()
  endforeach()
endwhile()

set(installed "")
foreach(key IN LISTS recorded)
  string(REGEX MATCH "^(.*):(.*)$" _ "${key}")
  if(CMAKE_MATCH_2 STREQUAL native OR CMAKE_MATCH_2 STREQUAL "all")
    set(shown "${CMAKE_MATCH_1}")
  else()
    set(shown "${key}")
  endif()
  list(APPEND installed " ${shown} (= ${version_of_${key}})")
endforeach()
list(SORT installed)
list(JOIN installed ",\n" installed)

# The release: ID, VERSION_ID and VERSION_CODENAME of os-release.
file(STRINGS /etc/os-release os_release REGEX "^(ID|VERSION_ID|VERSION_CODENAME)=")
foreach(line IN LISTS os_release)
  string(REGEX MATCH "^([A-Z_]+)=\"?([^\"]*)\"?$" _ "${line}")
  set("os_${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}")
endforeach()
string(SUBSTRING "${os_ID}" 0 1 initial)
string(SUBSTRING "${os_ID}" 1 -1 rest)
string(TOUPPER "${initial}" initial)
set(origin "${initial}${rest}")

string(REGEX MATCH "^(.*)-([^-]*)$" _ "${NAME}")
set(content "Format: 1.0
Source: ${CMAKE_MATCH_1}
Version: ${CMAKE_MATCH_2}
Build-Origin: ${origin}
Build-Origin-Release: ${os_VERSION_ID} (${os_VERSION_CODENAME})
Build-Architecture: ${native}
Installed-Build-Depends:
${installed}
")
set(file "${DIST_DIR}/${NAME}.buildinfo")
file(MAKE_DIRECTORY "${DIST_DIR}")
file(WRITE "${file}" "${content}")
file(SHA256 "${file}" hash)
file(WRITE "${file}.sha256" "${hash}  ${NAME}.buildinfo\n")
message(STATUS "${file} and its checksum file")
