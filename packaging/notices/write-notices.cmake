# Writes the notices of the third-party code that the linker put into the
# program: which code that is, the linker's map of the program says; whose
# it is and on what terms, the Debian package that installed each library
# or object file says, through its copyright file.  Nothing is listed by
# hand, so a new toolchain, a new processor or one more library brings its
# own notice, or stops the release.
#
# cmake -D MAP=<linker map> -D BINARY_DIR=<build tree> -D OUTPUT_DIR=<dir>
#       -D PROGRAM=<installed path of the program, e.g. usr/bin/class-banner>
#       [-D COPYRIGHT_HEAD=<file>] [-D COPYRIGHT_ROOT=/usr/share/doc]
#       -P write-notices.cmake
#
# Writes into OUTPUT_DIR:
#   THIRD-PARTY-NOTICES     for each component, upstream's name and
#                           version, its files in the program, the
#                           copyright statements that cover them and the
#                           full text of each of their licenses, with no
#                           pointer to a file that only Debian has:
#                           installed beside LICENSE in every package;
#   copyright-paragraphs    the same as DEP-5 paragraphs, for the Debian
#                           package's copyright file;
#   copyright               with COPYRIGHT_HEAD, the program's own DEP-5
#                           copyright file, those paragraphs appended: the
#                           Debian package's copyright file;
#   components              one line per component, for the formats'
#                           own fields and for the tests (components.cmake
#                           reads it): source, source version, binary
#                           package, copyright file, upstream version,
#                           upstream name, the licenses of its code in the
#                           program as an SPDX expression, and as DEP-5
#                           names them.
#
# The linked files are toolchain paths such as /usr/lib/<triple>/libc.a,
# the same on every machine with the same packages; the build tree's own
# objects are the program's and are left out, so no build path gets into
# any of these files.

cmake_minimum_required(VERSION 3.25)

foreach(var MAP BINARY_DIR OUTPUT_DIR PROGRAM)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "write-notices.cmake: ${var} is not set")
  endif()
endforeach()
if(NOT EXISTS "${MAP}")
  message(FATAL_ERROR "There is no linker map ${MAP}: the program must be linked "
    "with -Wl,-Map=${MAP} for its notices to be found.")
endif()

include(${CMAKE_CURRENT_LIST_DIR}/dpkg.cmake)

# Copyright files hold ';', '[' and ']', which CMake's lists would split
# or group on; they travel as these bytes and are put back on writing.
string(ASCII 1 semicolon)
string(ASCII 2 open_bracket)
string(ASCII 3 close_bracket)
macro(encode var)
  string(REPLACE ";" "${semicolon}" ${var} "${${var}}")
  string(REPLACE "[" "${open_bracket}" ${var} "${${var}}")
  string(REPLACE "]" "${close_bracket}" ${var} "${${var}}")
endmacro()
macro(decode var)
  string(REPLACE "${semicolon}" ";" ${var} "${${var}}")
  string(REPLACE "${open_bracket}" "[" ${var} "${${var}}")
  string(REPLACE "${close_bracket}" "]" ${var} "${${var}}")
endmacro()

# --- What the linker put into the program -------------------------------
#
# GNU ld's map opens with the archive members it took, each line starting
# "archive(member)", the next heading ending them; then "LOAD file" for every
# file it was given.  A LOADed object file is linked whole; a LOADed
# archive contributes only the members listed above, and a shared library
# nothing.  Relative paths and
# paths in the build tree are the program's own objects.
file(READ "${MAP}" map)
encode(map)
string(REPLACE "\n" ";" map_lines "${map}")
set(linked_files "")
set(in_members FALSE)
foreach(line IN LISTS map_lines)
  if(line MATCHES "^Archive member included")
    set(in_members TRUE)
    continue()
  endif()
  if(in_members)
    if(line MATCHES "^([^ (][^(]*)\\(([^)]+)\\)")
      set(archive "${CMAKE_MATCH_1}")
      set(member "${CMAKE_MATCH_2}")
      decode(archive)
      decode(member)
      list(APPEND linked_files "${archive}")
      list(APPEND "members_${archive}" "${member}")
    elseif(NOT line MATCHES "^( |$)")
      set(in_members FALSE)
    endif()
  elseif(line MATCHES "^LOAD (.+)$")
    set(file "${CMAKE_MATCH_1}")
    decode(file)
    # "linker stubs" and "dll stuff" are the linker's own, not files; a
    # shared library (or the linker script that names it) is only
    # referred to, and stays a file of its own on the system.
    if(NOT file MATCHES "\\.a$" AND NOT file MATCHES "\\.so(\\.[0-9]+)*$"
        AND NOT file MATCHES "^(linker stubs|dll stuff)$")
      list(APPEND linked_files "${file}")
    endif()
  endif()
endforeach()
list(REMOVE_DUPLICATES linked_files)
if(NOT linked_files)
  message(FATAL_ERROR "${MAP} names no linked file: is it GNU ld's map of the program?")
endif()
# The headings above are words, which ld translates unless it links in C
# (notices.cmake); the memory map's lines, "address size archive(member)",
# are not.  An archive whose members placed code there and that the list
# above lacks would leave its members out of the notices unseen.
file(STRINGS "${MAP}" placed REGEX "0x[0-9a-f]+ +0x[0-9a-f]+ +/[^(]+\\.a\\([^)]+\\)$")
foreach(line IN LISTS placed)
  if(line MATCHES "0x[0-9a-f]+ +0x[0-9a-f]+ +(/[^(]+)\\(" AND NOT CMAKE_MATCH_1 IN_LIST linked_files)
    message(FATAL_ERROR "${MAP} places code of ${CMAKE_MATCH_1} in the program, and its "
      "list of the archive members taken, which begins \"Archive member included\", "
      "does not name it: was the map written in another language than C?")
  endif()
endforeach()

cmake_path(NORMAL_PATH BINARY_DIR OUTPUT_VARIABLE binary_dir)
set(triple "")
set(toolchain_files "")
foreach(file IN LISTS linked_files)
  cmake_path(IS_RELATIVE file relative)
  cmake_path(IS_PREFIX binary_dir "${file}" NORMALIZE in_build_tree)
  if(NOT relative AND NOT in_build_tree)
    list(APPEND toolchain_files "${file}")
  endif()
endforeach()
dpkg_owners(dpkg ${toolchain_files})
set(components "")
foreach(file IN LISTS toolchain_files)
  set(package "${dpkg_package_${file}}")
  set(shown "${dpkg_shown_${file}}")
  if(NOT package)
    message(FATAL_ERROR "${shown} is linked into the program, but no installed Debian "
      "package provides it (dpkg-query --search), so its copyright and license are "
      "unknown. Link only libraries installed from Debian packages.")
  endif()

  dpkg_source(${package} this)
  set(source ${this_source})
  if(NOT source IN_LIST components)
    list(APPEND components ${source})
    set(source_version_${source} ${this_source_version})
    set(upstream_${source} ${this_upstream})
    set(name_${source} "${this_name}")
    set(package_${source} ${package})
    set(copyright_${source} "${this_copyright}")
    set(files_${source} "")
  elseif(NOT package STREQUAL "${package_${source}}")
    message(FATAL_ERROR "Two packages of the source ${source}, ${package_${source}} and "
      "${package}, provide code linked into the program: give each its notice first.")
  endif()
  # The linked files' names without their extension, and the triple of
  # the toolchain's library folder, for the licenses (see below).
  if(DEFINED "members_${file}")
    foreach(member IN LISTS members_${file})
      string(REGEX REPLACE "\\.[^.]*$" "" stem "${member}")
      list(APPEND stems_${source} "${stem}")
    endforeach()
  else()
    cmake_path(GET shown STEM LAST_ONLY stem)
    list(APPEND stems_${source} "${stem}")
  endif()
  if(NOT triple AND shown MATCHES "^/usr/lib/([^/]+-[^/]+)/")
    set(triple "${CMAKE_MATCH_1}")
  endif()
  if(DEFINED "members_${file}")
    # The members, a few to a line, under their archive.
    set(member_list ${members_${file}})
    list(REMOVE_DUPLICATES member_list)
    list(SORT member_list)
    set(entry "${shown}, its members:")
    set(line "")
    foreach(member IN LISTS member_list)
      string(LENGTH "${line} ${member}" length)
      if(line AND length GREATER 72)
        string(APPEND entry "\n   ${line}")
        set(line "")
      endif()
      string(APPEND line " ${member}")
    endforeach()
    string(APPEND entry "\n   ${line}")
    list(APPEND files_${source} "${entry}")
  else()
    list(APPEND files_${source} "${shown}")
  endif()
endforeach()
list(SORT components)

# --- Whose code it is, and on what terms --------------------------------

# indent(VAR TEXT): TEXT as the continuation lines of a DEP-5 field: each
# line after a space, a blank line as " .".
function(indent var text)
  string(REGEX REPLACE "\n+$" "" text "${text}")
  string(REPLACE "\n" "\n " text "${text}")
  string(REGEX REPLACE "\n [ \t]*(\n|$)" "\n .\\1" text "${text}")
  string(REGEX REPLACE "\n [ \t]*(\n|$)" "\n .\\1" text "${text}")
  set(${var} " ${text}" PARENT_SCOPE)
endfunction()

# plain(VAR TEXT): the text that a DEP-5 field's continuation lines stand
# for: each line less its first space, " ." a blank line.
function(plain var text)
  string(REPLACE "\n" ";" lines "${text}")
  set(out "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*\\.?[ \t]*$")
      string(APPEND out "\n")
    else()
      # Not REGEX REPLACE: its "^" would match again after each space.
      if(line MATCHES "^[ \t]")
        string(SUBSTRING "${line}" 1 -1 line)
      endif()
      string(APPEND out "${line}\n")
    endif()
  endforeach()
  string(REGEX REPLACE "^\n+|\n+$" "" out "${out}")
  set(${var} "${out}" PARENT_SCOPE)
endfunction()

# full_text(VAR NAME): the text of the license that base-files installs as
# /usr/share/common-licenses/NAME, under a heading.
function(full_text var name)
  set(file "/usr/share/common-licenses/${name}")
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "${copyright_file} gives the license of ${source}'s code as the text "
      "of ${file}, which is missing: reinstall base-files.")
  endif()
  file(READ "${file}" license)
  string(REGEX REPLACE "^\n+|\n+$" "" license "${license}")
  encode(license)
  set(${var} "-------- ${name}, the full text:\n\n${license}" PARENT_SCOPE)
endfunction()

# self_contained(VAR TEXT): TEXT, plain, with each pointer to a license in
# /usr/share/common-licenses/, which is on no system but Debian's,
# replaced by that license's full text: the paragraph that names it keeps
# its sentences before the one that does.  A license that the text names
# twice is written once.
function(self_contained var text)
  string(REGEX REPLACE "\n([ \t]*\n)+" ";" blocks "${text}")
  set(out "")
  set(given "")
  foreach(block IN LISTS blocks)
    string(FIND "${block}" "/usr/share/common-licenses" at)
    if(at LESS 0)
      string(APPEND out "${block}\n\n")
      continue()
    endif()
    string(REGEX MATCHALL "/usr/share/common-licenses/[A-Za-z0-9+_-]+(\\.[A-Za-z0-9+_-]+)*"
      named "${block}")
    if(NOT named)
      message(FATAL_ERROR "${copyright_file} points to /usr/share/common-licenses for a "
        "license of ${source} without naming the file: \"${block}\"")
    endif()
    string(SUBSTRING "${block}" 0 ${at} before)
    if(before MATCHES "^(.*[.:])[ \t\n]")
      string(APPEND out "${CMAKE_MATCH_1}\n\n")
    endif()
    foreach(path IN LISTS named)
      file(REAL_PATH "${path}" real)
      if(real IN_LIST given)
        continue()
      endif()
      list(APPEND given "${real}")
      string(REPLACE "/usr/share/common-licenses/" "" name "${path}")
      full_text(license "${name}")
      string(APPEND out "${license}\n\n")
    endforeach()
  endforeach()
  string(REGEX REPLACE "\n+$" "" out "${out}")
  set(${var} "${out}" PARENT_SCOPE)
endfunction()

# applies(VAR LICENSE PATTERN...): whether the code in the program of the
# component being written is under a DEP-5 paragraph's LICENSE, by the
# paragraph's Files PATTERNs: "*" covers all that no other paragraph
# names; a pattern covers a linked file of the same name less its
# extension (memcpy.lo, from src/string/arm/memcpy.S), if its folders name
# no processor or the toolchain's (the triple's first word begins with
# it).  Whole folders (crt/*) are not told apart: musl's and MinGW-w64's
# are in the public domain, which no license names.
function(applies var license)
  set(${var} FALSE PARENT_SCOPE)
  foreach(pattern IN LISTS ARGN)
    if(pattern STREQUAL "*")
      set(${var} TRUE PARENT_SCOPE)
      return()
    endif()
    cmake_path(GET pattern FILENAME file_name)
    if(file_name STREQUAL "*")
      continue()
    endif()
    set(processor "")
    if(pattern MATCHES "^src/[^/]+/([^/*]+)/")
      set(processor "${CMAKE_MATCH_1}")
    elseif(pattern MATCHES "^arch/([^/*]+)/")
      set(processor "${CMAKE_MATCH_1}")
    endif()
    if(processor)
      string(FIND "${triple}" "${processor}" at)
      if(NOT at EQUAL 0)
        continue()
      endif()
    endif()
    string(REGEX REPLACE "\\.[^.]*$" "" stem "${file_name}")
    string(REGEX REPLACE "([][+.?^$(){}|\\])" "\\\\\\1" stem "${stem}")
    string(REPLACE "*" "[^/]*" stem "${stem}")
    foreach(linked IN LISTS stems_${source})
      if(linked MATCHES "^${stem}$")
        set(${var} TRUE PARENT_SCOPE)
        return()
      endif()
    endforeach()
  endforeach()
endfunction()

# The SPDX names of the licenses that Debian's copyright files name; the
# public domain is no license.  A license not here stops the build, so
# that no package's license metadata leaves it out.
set(spdx_names
  "Expat" "MIT"
  "MIT" "MIT"
  "BSD-2-clause" "BSD-2-Clause"
  "BSD-3-clause" "BSD-3-Clause"
  "ISC" "ISC"
  "ZPL-2.1" "ZPL-2.1"
  "GPL-3+ with GCC-exception-3.1" "GPL-3.0-or-later WITH GCC-exception-3.1"
  "public-domain" "")

set(paragraphs "")
set(license_names "")
set(license_blocks "")
foreach(source IN LISTS components)
  set(copyright_file "${copyright_${source}}")
  set(package ${package_${source}})
  set(text "")
  if(EXISTS "${copyright_file}")
    file(READ "${copyright_file}" text)
  endif()
  if(NOT text MATCHES "[^ \t\n]")
    message(FATAL_ERROR "${copyright_file} is missing or empty, and it is the only "
      "source of the copyright and license of ${source}, whose code is linked into the "
      "program: nothing is released without it. Reinstall ${package} "
      "(apt-get install --reinstall ${package}).")
  endif()
  string(REGEX REPLACE "\n+$" "" text "${text}")
  string(APPEND text "\n")
  encode(text)
  list(JOIN files_${source} "\n  " linked)
  string(CONCAT about "${name_${source}} ${upstream_${source}}, from Debian's ${package} "
    "(source ${source} ${source_version_${source}}):\n  ${linked}")
  # GCC's runtime ships under the GPL with the GCC Runtime Library
  # Exception, which lets the program be conveyed on the program's own
  # terms, with no notice; it is named all the same, so nobody has to
  # wonder what the GPL'd code in the program is doing there.
  # The notices give the exception's text in the component's section; the
  # Debian copyright file, in GCC's paragraph.
  set(gcc_runtime FALSE)
  set(about_${source} "${about}")
  if(text MATCHES "GCC RUNTIME LIBRARY EXCEPTION")
    set(gcc_runtime TRUE)
    string(APPEND about "\n  GCC's runtime library: GPL-3 or later, with the GCC Runtime Library"
      "\n  Exception 3.1, whose text GCC's copyright file gives: it lets the"
      "\n  program be conveyed on terms of its own, and asks for no notice.")
    string(APPEND about_${source} "\n  GCC's runtime library: GPL-3 or later, with the GCC Runtime Library"
      "\n  Exception 3.1, whose text follows: it lets the program be conveyed"
      "\n  on terms of its own, and asks for no notice.")
  endif()
  # For the notices: the copyright statements that cover the code in the
  # program, one a line, and the texts of its licenses.
  set(statements_${source} "")
  set(texts_${source} "")

  # DEP-5: a machine-readable copyright file gives its paragraphs, its
  # patterns under the source's name, less its header and Debian's own
  # packaging; the first gains a comment on what is linked.  Any other
  # gives one paragraph: the first copyright statement, and the whole file
  # as the license text.
  set(comment "Linked statically into ${PROGRAM}: ${about}")
  if(text MATCHES "^Format: ")
    string(REGEX REPLACE "\n\n+" "\n;" blocks "${text}")
    list(POP_FRONT blocks)
    set(commented FALSE)
    foreach(block IN LISTS blocks)
      string(REGEX REPLACE "^\n+|\n+$" "" block "${block}")
      if(block MATCHES "^Files:[ \t\n]*debian/")
        continue()
      elseif(block MATCHES "^Files:")
        string(REGEX MATCH "^Files:[^\n]*(\n[ \t][^\n]*)*" files_field "${block}")
        string(LENGTH "${files_field}" files_length)
        string(SUBSTRING "${block}" ${files_length} -1 rest)
        string(REGEX REPLACE "^Files:" "" files_field "${files_field}")
        string(REGEX MATCHALL "[^ \t\n]+" patterns "${files_field}")
        if(patterns STREQUAL "*" AND rest MATCHES "\nCopyright:[ \t]*([^\n]*(\n[ \t][^\n]*)*)")
          set(holders_${source} "${CMAKE_MATCH_1}")
        endif()
        if(rest MATCHES "\nLicense: *([^\n]*[^ \n])")
          set(name "${CMAKE_MATCH_1}")
          applies(applying "${name}" ${patterns})
          if(applying)
            list(APPEND licenses_${source} "${name}")
            if(rest MATCHES "\nCopyright:[ \t]*([^\n]*(\n[ \t][^\n]*)*)")
              plain(lines "${CMAKE_MATCH_1}")
              string(REGEX REPLACE "\n[ \t]*" "\n" lines "${lines}")
              string(APPEND statements_${source} "${lines}\n")
            endif()
            # A license's text in the paragraph itself serves for it;
            # paragraphs that give the same name different texts give
            # them all.
            if(rest MATCHES "\nLicense:[^\n]*((\n[ \t][^\n]*)+)")
              set(inline "${CMAKE_MATCH_1}")
              string(MAKE_C_IDENTIFIER "${name}" id)
              if(NOT DEFINED inline_${source}_${id})
                set(inline_${source}_${id} "${inline}")
              else()
                string(FIND "${inline_${source}_${id}}" "${inline}" at)
                if(at LESS 0)
                  string(APPEND inline_${source}_${id} "\n .${inline}")
                endif()
              endif()
            endif()
          endif()
        endif()
        list(TRANSFORM patterns PREPEND "${source}/")
        list(JOIN patterns "\n       " patterns)
        set(block "Files: ${patterns}${rest}")
        if(NOT commented)
          indent(comment_text "${comment}")
          string(APPEND block "\nComment:\n${comment_text}")
          set(commented TRUE)
        endif()
        string(APPEND paragraphs "\n${block}\n")
      elseif(block MATCHES "^License: *([^\n]*)")
        # A license named by two components is written once, and only if
        # both give the same text.
        set(name "${CMAKE_MATCH_1}")
        string(MAKE_C_IDENTIFIER "${name}" id)
        string(REGEX REPLACE "^License:[^\n]*" "" standalone_${source}_${id} "${block}")
        list(FIND license_names "${name}" known)
        if(known GREATER_EQUAL 0)
          list(GET license_blocks ${known} known_block)
          if(NOT block STREQUAL known_block)
            message(FATAL_ERROR "${copyright_file} and another copyright file give "
              "different texts for the license '${name}'.")
          endif()
          continue()
        endif()
        list(APPEND license_names "${name}")
        list(APPEND license_blocks "${block}")
        string(APPEND paragraphs "\n${block}\n")
      endif()
    endforeach()
    # The text of each license of the code in the program: the one in its
    # Files paragraph, or else the License paragraph of its name; of a
    # combination (A and B, A or B), each one's.
    set(names ${licenses_${source}})
    list(TRANSFORM names REPLACE " (and|or) " ";")
    string(REPLACE ", " ";" names "${names}")
    list(REMOVE_DUPLICATES names)
    foreach(name IN LISTS names)
      string(MAKE_C_IDENTIFIER "${name}" id)
      if(DEFINED inline_${source}_${id})
        set(license "${inline_${source}_${id}}")
      else()
        set(license "${standalone_${source}_${id}}")
      endif()
      plain(license "${license}")
      if(NOT license MATCHES "[^ \t\n]")
        message(FATAL_ERROR "${copyright_file} puts code of ${source} in the program under "
          "the license '${name}', and gives no text for it.")
      endif()
      self_contained(license "${license}")
      string(APPEND texts_${source} "\n\n-------- ${name}:\n\n${license}")
    endforeach()
    string(REGEX REPLACE "^\n+" "" texts_${source} "${texts_${source}}")
  else()
    string(REGEX MATCH "Copyright (\\([Cc]\\)|©) [^\n]*(\n[^\n]+)*" holder "${text}")
    string(REGEX REPLACE "^Copyright (\\([Cc]\\)|©) " "" holder "${holder}")
    string(REGEX REPLACE "[ \t]*\n[ \t]*" " " holder "${holder}")
    if(gcc_runtime)
      set(license "GPL-3+ with GCC-exception-3.1")
    else()
      set(license "${source}")
    endif()
    list(APPEND licenses_${source} "${license}")
    set(holders_${source} "${holder}")
    if(gcc_runtime)
      # libgcc is GCC's: its statement, the GPL's text, and the
      # exception's, which the file gives from its title to its last
      # section.
      string(REGEX MATCH "[^\n]*Copyright (\\([Cc]\\)|©) [^\n]*(\n[^\n]+)*" statement "${text}")
      string(REGEX REPLACE "\n[ \t]*" "\n" statement "${statement}")
      string(STRIP "${statement}" statement)
      set(statements_${source} "${statement}\n")
      full_text(gpl GPL-3)
      string(FIND "${text}" "GCC RUNTIME LIBRARY EXCEPTION" from)
      string(FIND "${text}" "No Weakening of GCC Copyleft." last)
      if(last LESS from)
        message(FATAL_ERROR "${copyright_file} names GCC's runtime library exception, and "
          "its text, from its title to section 2, \"No Weakening of GCC Copyleft.\", "
          "is not there to be copied.")
      endif()
      string(SUBSTRING "${text}" ${from} -1 exception)
      string(FIND "${exception}" "No Weakening of GCC Copyleft." last)
      string(SUBSTRING "${exception}" ${last} -1 tail)
      string(REGEX MATCH "^[^\n]*\n+[^\n]+(\n[^\n]+)*" tail "${tail}")
      string(LENGTH "${tail}" length)
      math(EXPR length "${last} + ${length}")
      string(SUBSTRING "${exception}" 0 ${length} exception)
      string(CONCAT texts_${source} "${gpl}\n\n"
        "-------- GCC Runtime Library Exception 3.1, the full text:\n\n${exception}")
    else()
      # A file of its own form: which of its terms cover the code in the
      # program, only a reader can tell, so all of it is given.
      string(REGEX MATCHALL "[^\n]*Copyright (\\([Cc]\\)|©) [^\n]*" lines "${text}")
      foreach(line IN LISTS lines)
        string(STRIP "${line}" line)
        string(APPEND statements_${source} "${line}\n")
      endforeach()
      self_contained(whole "${text}")
      set(texts_${source} "-------- ${name_${source}}'s terms, as its copyright file gives them:\n\n${whole}")
    endif()
    indent(comment_text "${comment}")
    indent(license_text "${text}")
    string(APPEND paragraphs "\nFiles: ${source}/*\nCopyright: ${holder}\n"
      "License: ${license}\n${license_text}\nComment:\n${comment_text}\n")
  endif()
endforeach()

decode(paragraphs)
string(REGEX REPLACE "^\n+" "" paragraphs "${paragraphs}")

# write(NAME CONTENT): only a file that changes is written, so that what
# depends on it is not made again for nothing.
function(write name content)
  set(old "")
  if(EXISTS "${OUTPUT_DIR}/${name}")
    file(READ "${OUTPUT_DIR}/${name}" old)
  endif()
  if(NOT old STREQUAL content)
    file(WRITE "${OUTPUT_DIR}/${name}" "${content}")
  endif()
endfunction()

write(copyright-paragraphs "${paragraphs}")
set(table "")
foreach(source IN LISTS components)
  set(dep5 ${licenses_${source}})
  list(REMOVE_DUPLICATES dep5)
  set(spdx "")
  foreach(license IN LISTS dep5)
    set(pairs ${spdx_names})
    set(known FALSE)
    while(pairs)
      list(POP_FRONT pairs debian_name spdx_name)
      if(debian_name STREQUAL license)
        set(known TRUE)
        break()
      endif()
    endwhile()
    if(NOT known AND license STREQUAL source)
      # A free-form copyright file names no license that SPDX lists; its
      # whole text is the license, under a name of its own.
      set(known TRUE)
      set(spdx_name "LicenseRef-${source}")
    endif()
    if(NOT known)
      message(FATAL_ERROR "${copyright_${source}} names the license '${license}' for code "
        "in the program, and write-notices.cmake knows no SPDX name for it: add it.")
    endif()
    if(spdx_name)
      list(APPEND spdx "${spdx_name}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES spdx)
  list(JOIN spdx " AND " spdx)
  list(JOIN dep5 " and " dep5)
  set(spdx_${source} "${spdx}")
  set(dep5_${source} "${dep5}")
endforeach()

# Each component: what of it is in the program, whose it is and under
# which licenses, and their full texts, so that the notices stand alone on
# any system.
set(notices "Besides its own code, which is under the license in LICENSE, the program
of this package holds code from the following components, linked into it
when it was built, in the files named, as the toolchain provided them.
Each component's section names the copyright holders of that code and
gives the full text of each license it is under, as the copyright file of
the Debian package that provided it gives them, or, for a license that
the file names without giving its text, as Debian's base-files package
gives it.
")
foreach(source IN LISTS components)
  set(licenses "${dep5_${source}}")
  if(spdx_${source} AND NOT spdx_${source} STREQUAL dep5_${source})
    string(APPEND licenses " (SPDX: ${spdx_${source}})")
  endif()
  # One holder may be named by several paragraphs, or sections.
  string(REGEX REPLACE "\n+$" "" statements "${statements_${source}}")
  string(REPLACE "\n" ";" statements "${statements}")
  list(REMOVE_DUPLICATES statements)
  list(JOIN statements "\n  " statements)
  string(CONCAT section "\n======== ${name_${source}} ${upstream_${source}}\n\n"
    "${about_${source}}\n\nCopyright:\n  ${statements}\n\nLicense: ${licenses}\n\n"
    "${texts_${source}}\n")
  decode(section)
  string(APPEND notices "${section}")
endforeach()
write(THIRD-PARTY-NOTICES "${notices}")

if(DEFINED COPYRIGHT_HEAD)
  # The paragraph that matches the program, after the head's own, which
  # it overrides there: the program's copyright and license, and every
  # component's.
  file(READ "${COPYRIGHT_HEAD}" head)
  string(REGEX REPLACE "\n+$" "" head "${head}")
  if(NOT head MATCHES "\nCopyright: *([^\n]+)\nLicense: *([^\n]+)")
    message(FATAL_ERROR "${COPYRIGHT_HEAD} has no Copyright and License fields to begin with")
  endif()
  set(holders "${CMAKE_MATCH_1}")
  set(licenses "${CMAKE_MATCH_2}")
  set(named "")
  foreach(source IN LISTS components)
    decode(holders_${source})
    string(REGEX REPLACE "[ \t]*\n[ \t]*" "\n " component_holders "${holders_${source}}")
    string(APPEND holders "\n ${component_holders}")
    string(REPLACE " and " ";" component_licenses "${dep5_${source}}")
    list(APPEND licenses ${component_licenses})
    list(APPEND named "${name_${source}} ${upstream_${source}}")
  endforeach()
  list(REMOVE_DUPLICATES licenses)
  list(JOIN licenses " and " licenses)
  list(JOIN named ", " named)
  indent(comment_text "The program holds code of these components, linked into it \
statically, whose paragraphs follow: ${named}.")
  string(CONCAT copyright "${head}\n\nFiles: ${PROGRAM}\nCopyright: ${holders}\n"
    "License: ${licenses}\nComment:\n${comment_text}\n\n${paragraphs}")
  write(copyright "${copyright}")
endif()
foreach(source IN LISTS components)
  string(APPEND table
    "${source}\t${source_version_${source}}\t${package_${source}}\t${copyright_${source}}\t"
    "${upstream_${source}}\t${name_${source}}\t${spdx_${source}}\t${dep5_${source}}\n")
endforeach()
write(components "${table}")
