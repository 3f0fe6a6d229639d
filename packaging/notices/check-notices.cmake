# Every package that cpack made (see check-pack.cmake) carries the notice
# of every library whose code is in its program.  Which code that is, is
# read here from the linker's map in its own way, the input sections that
# went into the program, and not as release/notices reads it.  For
# each Debian package that provided it, THIRD-PARTY-NOTICES, in the
# archive and in every package, names it by upstream's name and version
# and gives its copyright statements and the full text of each of its
# licenses, with no path that only Debian has, and no build path; and each
# format's own fields name it (its part of this test, in its folder).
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

# What the notices must give of each source, read from its copyright file
# here, line by line, and not as release/notices takes it apart:
# expected_<source>, the lines that must be there (each stripped of its
# blanks), and full_<source>, the licenses in /usr/share/common-licenses
# whose whole text must be there.  The copyright statements: those of a
# DEP-5 file's "Files: *" paragraph, or the first of another file.  The
# licenses: each that the notices found for its code (components), by its
# text in a Files paragraph or its License paragraph; GCC's runtime
# exception: the GPL's, and the exception's from its title to its last
# section; a file of its own form: all of it.  A paragraph that points to
# /usr/share/common-licenses stands for that file's whole text.
notices_components("${NOTICES_DIR}" built)
# The lines travel in lists, which ';', '[' and ']' would split or join:
# they are kept as these bytes until they are looked for.
string(ASCII 1 semicolon)
string(ASCII 2 open_bracket)
string(ASCII 3 close_bracket)

# expect_text(SOURCE TEXT): TEXT's lines, or the files that its paragraphs
# point to.
function(expect_text source text)
  string(REGEX REPLACE "\n([ \t.]*\n)+" "\n\n" text "${text}")
  string(REPLACE ";" "${semicolon}" text "${text}")
  string(REPLACE "[" "${open_bracket}" text "${text}")
  string(REPLACE "]" "${close_bracket}" text "${text}")
  string(REPLACE "\n\n" ";" paragraphs "${text}")
  foreach(paragraph IN LISTS paragraphs)
    if(paragraph MATCHES "/usr/share/common-licenses/")
      string(REGEX MATCHALL "/usr/share/common-licenses/[A-Za-z0-9+_-]+(\\.[A-Za-z0-9+_-]+)*"
        named "${paragraph}")
      list(APPEND full_${source} ${named})
      continue()
    endif()
    string(REPLACE "\n" ";" lines "${paragraph}")
    foreach(line IN LISTS lines)
      string(STRIP "${line}" line)
      if(line AND NOT line STREQUAL ".")
        list(APPEND expected_${source} "${line}")
      endif()
    endforeach()
  endforeach()
  set(expected_${source} "${expected_${source}}" PARENT_SCOPE)
  set(full_${source} "${full_${source}}" PARENT_SCOPE)
endfunction()

foreach(source IN LISTS sources)
  file(READ "${copyright_${source}}" text)
  set(expected_${source} "")
  set(full_${source} "")
  if(text MATCHES "^Format: ")
    string(REGEX MATCH "\n\nFiles:[ \t]*\\*[ \t]*\n[^\n]+(\n[^\n]+)*" paragraph "${text}")
    if(NOT paragraph MATCHES "\nCopyright:([^\n]*(\n[ \t][^\n]*)*)")
      message(FATAL_ERROR "${copyright_${source}} has no \"Files: *\" paragraph with a "
        "Copyright field")
    endif()
    expect_text(${source} "${CMAKE_MATCH_1}")
  else()
    string(REGEX MATCH "[^\n]*Copyright (\\([Cc]\\)|©)[^\n]*(\n[^\n]+)*" statement "${text}")
    expect_text(${source} "${statement}")
  endif()
  string(REPLACE " and " ";" licenses "${built_dep5_${source}}")
  foreach(license IN LISTS licenses)
    if(license MATCHES "GCC-exception")
      list(APPEND full_${source} /usr/share/common-licenses/GPL-3)
      string(FIND "${text}" "GCC RUNTIME LIBRARY EXCEPTION" at)
      string(SUBSTRING "${text}" ${at} -1 exception)
      if(at LESS 0 OR NOT exception MATCHES "^(.*\n2\\. No Weakening[^\n]*\n\n[^\n]+(\n[^\n]+)*)")
        message(FATAL_ERROR "${copyright_${source}} gives no GCC Runtime Library Exception")
      endif()
      expect_text(${source} "${CMAKE_MATCH_1}")
    elseif(license STREQUAL source)
      expect_text(${source} "${text}")
    else()
      string(REGEX REPLACE "([][+.?^$(){}|\\*])" "\\\\\\1" quoted "${license}")
      if(text MATCHES "\nLicense: ${quoted}((\n[ \t][^\n]*)+)")
        expect_text(${source} "${CMAKE_MATCH_1}")
      else()
        message(SEND_ERROR "${copyright_${source}} gives no text for ${license}, a license "
          "of ${source}'s code in the program")
      endif()
    endif()
  endforeach()
  list(REMOVE_DUPLICATES full_${source})
endforeach()

# check_notices(WHAT FILE): FILE names every source by upstream's name and
# version, and gives its copyright statements and its licenses' texts
# (above), in full; and no path of the build or the source tree, nor of a
# file that only Debian has.
function(check_notices what file)
  if(NOT EXISTS "${file}")
    message(SEND_ERROR "${what} has no ${DOCDIR}/THIRD-PARTY-NOTICES")
    return()
  endif()
  file(READ "${file}" notices)
  foreach(source IN LISTS sources)
    string(FIND "${notices}" "\n${name_${source}} ${upstream_${source}}, from " at)
    if(at LESS 0)
      message(SEND_ERROR "${what}: THIRD-PARTY-NOTICES does not name ${source}'s code by "
        "upstream's name and version, ${name_${source}} ${upstream_${source}}")
    endif()
    set(missing "")
    foreach(line IN LISTS expected_${source})
      string(REPLACE "${semicolon}" ";" line "${line}")
      string(REPLACE "${open_bracket}" "[" line "${line}")
      string(REPLACE "${close_bracket}" "]" line "${line}")
      string(FIND "${notices}" "${line}" at)
      if(at LESS 0)
        string(APPEND missing "\n  ${line}")
      endif()
    endforeach()
    if(missing)
      message(SEND_ERROR "${what}: THIRD-PARTY-NOTICES lacks these lines of "
        "${copyright_${source}}, on ${source}'s code in the program:${missing}")
    endif()
    foreach(license IN LISTS full_${source})
      file(READ "${license}" license_text)
      string(STRIP "${license_text}" license_text)
      string(FIND "${notices}" "${license_text}" at)
      if(at LESS 0)
        message(SEND_ERROR "${what}: THIRD-PARTY-NOTICES lacks the full text of ${license}, "
          "a license of ${source}'s code in the program")
      endif()
    endforeach()
    list(LENGTH expected_${source} lines)
    set(full "")
    if(full_${source})
      list(JOIN full_${source} ", " full)
      set(full ", and the full text of ${full}")
    endif()
    message(STATUS "${what}: THIRD-PARTY-NOTICES gives ${source}'s ${lines} lines of "
      "copyright statements and license terms${full}")
  endforeach()
  foreach(path IN ITEMS "${BUILD_DIR}" "${SOURCE_DIR}" /usr/share/common-licenses /usr/share/doc/)
    string(FIND "${notices}" "${path}" at)
    if(at GREATER_EQUAL 0)
      message(SEND_ERROR "${what}: THIRD-PARTY-NOTICES names the path ${path}")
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
