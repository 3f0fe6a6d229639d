# Every package that cpack made (see check-pack.cmake) carries the notice
# of every library whose code is in its program.  Which code that is, is
# read here from the linker's map in its own way, the input sections that
# went into the program, and not as write-notices.cmake reads it.  For
# each Debian package that provided it, THIRD-PARTY-NOTICES, in the
# archive and in every package, holds its copyright file as installed,
# word for word, and no build path; and each format's own fields name it
# (its part of this test, in its folder).
#
# cmake -D MAP=... -D BUILD_DIR=... -D SOURCE_DIR=... -D WORK_DIR=...
#       -D PACKAGES=... -D DOCDIR=share/doc/<name> -D NOTICES_DIR=<the build's>
#       -D "CHECKS=<format's part>|..." [the definitions that those need]
#       -P check-notices.cmake
#
# A format's part, included here, has what this script found: `sources`,
# the Debian source packages whose code is in the program, sorted, with
# version_<source> (exact), upstream_<source> and name_<source>
# (upstream's version and name) and copyright_<source> (its copyright
# file); check_notices(WHAT FILE); and notices_components(), for what the
# build's notices found (NOTICES_DIR).

cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/../package-helpers.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/dpkg.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/components.cmake)
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")

# --- What is in the program ----------------------------------------------
#
# The memory map lists each input section that the linker placed, with its
# address, its size and the file it came from: "archive(member)" or an
# object.  The program's own objects are named relative to the build tree.
if(NOT EXISTS "${MAP}")
  message(FATAL_ERROR "there is no linker map ${MAP}")
endif()
file(STRINGS "${MAP}" lines REGEX "0x[0-9a-f]+ +0x[0-9a-f]+ +/")
set(linked "")
foreach(line IN LISTS lines)
  if(line MATCHES "0x[0-9a-f]+ +0x[0-9a-f]+ +(/[^(]+)(\\(.*\\))?$")
    list(APPEND linked "${CMAKE_MATCH_1}")
  endif()
endforeach()
list(REMOVE_DUPLICATES linked)
set(toolchain_files "")
foreach(file IN LISTS linked)
  cmake_path(IS_PREFIX BUILD_DIR "${file}" NORMALIZE in_build_tree)
  if(NOT in_build_tree)
    list(APPEND toolchain_files "${file}")
  endif()
endforeach()
dpkg_owners(dpkg ${toolchain_files})
set(sources "")
foreach(file IN LISTS toolchain_files)
  set(package "${dpkg_package_${file}}")
  set(shown "${dpkg_shown_${file}}")
  if(NOT package)
    message(SEND_ERROR "${shown} is in the program, and no Debian package provides it: "
      "nothing can say whose it is")
    continue()
  endif()
  dpkg_source(${package} this)
  if(NOT this_source IN_LIST sources)
    list(APPEND sources ${this_source})
    set(version_${this_source} ${this_source_version})
    set(upstream_${this_source} ${this_upstream})
    set(name_${this_source} "${this_name}")
    set(copyright_${this_source} "${this_copyright}")
  endif()
  message(STATUS "in the program: ${shown}, from ${package} (source ${this_source})")
endforeach()
if(NOT sources)
  message(FATAL_ERROR "${MAP} shows no library code in the program: is it the map "
    "of a static link?")
endif()
list(SORT sources)

# check_notices(WHAT FILE): FILE holds every source's copyright file word
# for word, and no path of the build or the source tree.
function(check_notices what file)
  if(NOT EXISTS "${file}")
    message(SEND_ERROR "${what} has no ${DOCDIR}/THIRD-PARTY-NOTICES")
    return()
  endif()
  file(READ "${file}" notices)
  foreach(source IN LISTS sources)
    file(READ "${copyright_${source}}" copyright)
    string(FIND "${notices}" "${copyright}" at)
    if(at LESS 0)
      message(SEND_ERROR "${what}: THIRD-PARTY-NOTICES lacks ${copyright_${source}}, "
        "and the program holds code of ${source}")
    else()
      message(STATUS "${what}: THIRD-PARTY-NOTICES holds ${copyright_${source}}")
    endif()
    string(FIND "${notices}" "\n${name_${source}} ${upstream_${source}}, from " at)
    if(at LESS 0)
      message(SEND_ERROR "${what}: THIRD-PARTY-NOTICES does not name ${source}'s code by "
        "upstream's name and version, ${name_${source}} ${upstream_${source}}")
    endif()
  endforeach()
  foreach(dir IN ITEMS "${BUILD_DIR}" "${SOURCE_DIR}")
    string(FIND "${notices}" "${dir}" at)
    if(at GREATER_EQUAL 0)
      message(SEND_ERROR "${what}: THIRD-PARTY-NOTICES names the build path ${dir}")
    endif()
  endforeach()
endfunction()

string(REPLACE "|" ";" CHECKS "${CHECKS}")
if(NOT CHECKS)
  message(FATAL_ERROR "no format's part of the notices test was given (CHECKS)")
endif()
foreach(check IN LISTS CHECKS)
  include("${check}")
endforeach()
