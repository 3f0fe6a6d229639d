# The uninstall target, and the record it needs.
#
# install_manifest.txt lists the files that cmake --install put in place,
# but not where: under DESTDIR it names them as they are to be once the
# staged tree is moved to its place, not where the install wrote them.
# Nor does it list the directories that the install made for them.  So
# the install ends by writing its own record, install_record.txt beside
# the manifest: the DESTDIR it was given, its prefix as it wrote into it,
# each file where it wrote it, and each directory that it created there.
# The uninstall removes those files, wherever it is run from, and then
# each of those directories that is empty now.  A directory that was
# there before the install (bin/, share/man/ of a shared prefix) stays,
# and so does the prefix itself and anything that someone else has put in
# a directory since.  Both files are named like cmake's own manifest:
# install_manifest_<component>.txt for a component's install.  Like the
# manifest, the record is the last install's: an install into another
# prefix, or under another DESTDIR, starts it anew; one that stops
# midway leaves both as they were.
#
# A DESTDIR given to the uninstall is taken as a check: one other than
# the install's is refused, rather than removing files there that the
# install did not write.  The install makes no symbolic link, so a link
# between the prefix and a file is someone else's, and the file behind it
# is not the one installed: the uninstall refuses, before it removes
# anything, and keeps the record for when the link is gone.
#
# The paths are someone's folders, named as they like (`old [backup]`,
# `C & C++`, `100%`): they are read line by line, never matched as a
# pattern, and a directory is removed only by a call that fails on one
# that is not empty, never recursively.
#
# include(cmake/Uninstall.cmake) before the first install() rule; then
# class_banner_install_directories(DIR...) with every install destination.
#
# Run as a script, it uninstalls:
#   cmake -D BUILD_DIR=<build tree> [-D COMPONENT=<component>] -P Uninstall.cmake

if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.25)
  include(${CMAKE_CURRENT_LIST_DIR}/Directories.cmake)

  # next_line(TEXT_VAR LINE_VAR): take the first line off the text; a
  # CMake list would split a path at a ';' and join two at a '['.
  macro(next_line text_var line_var)
    string(FIND "${${text_var}}" "\n" next_line_end)
    if(next_line_end EQUAL -1)
      set(${line_var} "${${text_var}}")
      set(${text_var} "")
    else()
      string(SUBSTRING "${${text_var}}" 0 ${next_line_end} ${line_var})
      math(EXPR next_line_end "${next_line_end} + 1")
      string(SUBSTRING "${${text_var}}" ${next_line_end} -1 ${text_var})
    endif()
  endmacro()

  # link_above(VAR ROOT PATH): the nearest folder above PATH that is a
  # symbolic link, up to ROOT and short of it, or up to the top for a path
  # outside ROOT; empty if there is none.
  function(link_above var root path)
    cmake_path(IS_PREFIX root "${path}" inside)
    set(${var} "" PARENT_SCOPE)
    cmake_path(GET path PARENT_PATH parent)
    while(NOT parent STREQUAL path AND NOT (inside AND parent STREQUAL root))
      if(IS_SYMLINK "${parent}")
        set(${var} "${parent}" PARENT_SCOPE)
        return()
      endif()
      set(path "${parent}")
      cmake_path(GET path PARENT_PATH parent)
    endwhile()
  endfunction()

  if(COMPONENT)
    set(suffix _${COMPONENT})
  endif()
  set(manifest "${BUILD_DIR}/install_manifest${suffix}.txt")
  set(record "${BUILD_DIR}/install_record${suffix}.txt")
  if(NOT EXISTS "${record}")
    if(EXISTS "${manifest}")
      message(FATAL_ERROR "${record} does not exist, so where the install wrote the files of "
        "${manifest} is not known: install again from this build tree, then uninstall.")
    endif()
    message(FATAL_ERROR "${record} does not exist: nothing was installed from this build tree, "
      "or it was uninstalled already.")
  endif()

  # The record: the DESTDIR (an empty line if none), the prefix under it,
  # then the files, an empty line, and the directories, a line each.
  file(READ "${record}" directories)
  next_line(directories destdir)
  next_line(directories prefix)
  set(files "")
  next_line(directories file)
  while(NOT file STREQUAL "")
    string(APPEND files "${file}\n")
    next_line(directories file)
  endwhile()

  # Where the files are is the record's to say; a DESTDIR given here
  # that says otherwise is a mistake about which install this is.
  set(given "$ENV{DESTDIR}")
  if(NOT given STREQUAL "")
    cmake_path(ABSOLUTE_PATH given NORMALIZE)
    string(REGEX REPLACE "(.)/+$" "\\1" given "${given}")
    if(NOT given STREQUAL destdir)
      if(destdir STREQUAL "")
        set(destdir "no DESTDIR")
      else()
        set(destdir "DESTDIR ${destdir}")
      endif()
      message(FATAL_ERROR "the install from this build tree wrote into ${prefix}, with "
        "${destdir}: DESTDIR ${given} is not where its files are.  Nothing was removed; "
        "run the uninstall without DESTDIR, and it removes them where they are.")
    endif()
  endif()

  # Every file and directory to go, checked before any goes.
  set(links "")
  foreach(list IN ITEMS files directories)
    set(paths "${${list}}")
    while(NOT paths STREQUAL "")
      next_line(paths path)
      if(NOT path STREQUAL "")
        link_above(link "${prefix}" "${path}")
        if(NOT link STREQUAL "")
          string(APPEND links "\n  ${path} lies behind the symbolic link ${link}")
        endif()
      endif()
    endwhile()
  endforeach()
  if(NOT links STREQUAL "")
    message(FATAL_ERROR "the install made no symbolic link, so what lies behind one is not "
      "what it installed; nothing was removed:${links}\n"
      "Remove the link, or put back the folder it replaced, and uninstall again.")
  endif()

  while(NOT files STREQUAL "")
    next_line(files file)
    if(EXISTS "${file}" OR IS_SYMLINK "${file}")
      message(STATUS "Removing ${file}")
      file(REMOVE "${file}")
      if(EXISTS "${file}" OR IS_SYMLINK "${file}")
        message(FATAL_ERROR "could not remove ${file}")
      endif()
    else()
      message(STATUS "Already gone: ${file}")
    endif()
  endwhile()

  # A parent empties only once its children are gone, so the directories
  # are tried again while any of them goes.
  set(pending "${directories}")
  set(progress TRUE)
  while(progress)
    set(progress FALSE)
    set(kept "")
    while(NOT pending STREQUAL "")
      next_line(pending directory)
      if(directory STREQUAL "" OR NOT IS_DIRECTORY "${directory}" OR IS_SYMLINK "${directory}")
        continue()
      endif()
      remove_empty_directory("${directory}" error)
      if(error STREQUAL "")
        message(STATUS "Removing ${directory}")
        set(progress TRUE)
      else()
        string(APPEND kept "${directory}\n")
      endif()
    endwhile()
    set(pending "${kept}")
  endwhile()
  while(NOT kept STREQUAL "")
    next_line(kept directory)
    directory_entries(entries "${directory}")
    if(entries STREQUAL "")
      remove_empty_directory("${directory}" error)
      message(FATAL_ERROR "could not remove the empty directory ${directory}: ${error}")
    endif()
    message(STATUS "Keeping ${directory}: it holds files that were not installed from here")
  endwhile()
  file(REMOVE "${manifest}" "${record}")
  return()
endif()

add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -D BUILD_DIR=${PROJECT_BINARY_DIR} -P ${CMAKE_CURRENT_LIST_FILE}
  COMMENT "Removing what cmake --install installed from this build tree"
  VERBATIM)

# The code below runs at install time; @DESTINATIONS@ and @BUILD_DIR@ are
# filled in now, each in brackets, which take any path as it is.  The
# first part runs before the install puts anything in place, to see which
# directories are there already; the second after the last file, so that
# an install that stops midway leaves the record of the one before it, as
# it leaves its manifest.
set(class_banner_directories_code [==[
  # class_banner_staged(VAR PATH): where the install writes PATH: under
  # DESTDIR, as cmake --install puts it there (without a drive's letter),
  # normal, absolute, and without the trailing slash that cpack's prefix
  # "/" would otherwise leave, to be compared as a string.
  function(class_banner_staged var path)
    if(NOT "$ENV{DESTDIR}" STREQUAL "")
      string(REGEX REPLACE "^[A-Za-z]:" "" path "${path}")
      set(path "$ENV{DESTDIR}${path}")
    endif()
    cmake_path(ABSOLUTE_PATH path NORMALIZE)
    string(REGEX REPLACE "(.)/+$" "\\1" path "${path}")
    set(${var} "${path}" PARENT_SCOPE)
  endfunction()
  set(class_banner_record [=[@BUILD_DIR@]=])
  if(CMAKE_INSTALL_COMPONENT)
    string(APPEND class_banner_record "/install_record_${CMAKE_INSTALL_COMPONENT}.txt")
  else()
    string(APPEND class_banner_record "/install_record.txt")
  endif()
  set(class_banner_destdir "$ENV{DESTDIR}")
  if(NOT class_banner_destdir STREQUAL "")
    cmake_path(ABSOLUTE_PATH class_banner_destdir NORMALIZE)
    string(REGEX REPLACE "(.)/+$" "\\1" class_banner_destdir "${class_banner_destdir}")
  endif()
  class_banner_staged(class_banner_prefix "${CMAKE_INSTALL_PREFIX}")
  # A second install into the same prefix, under the same DESTDIR, keeps
  # what the first created; any other starts anew, as the manifest does.
  # The directories, a line each, "\n" before the first.
  set(class_banner_created "\n")
  if(EXISTS "${class_banner_record}")
    file(READ "${class_banner_record}" class_banner_content)
    string(FIND "${class_banner_content}" "\n\n" class_banner_end)
    if(class_banner_end GREATER -1 AND class_banner_content MATCHES "^([^\n]*\n[^\n]*)\n")
      if(CMAKE_MATCH_1 STREQUAL "${class_banner_destdir}\n${class_banner_prefix}")
        math(EXPR class_banner_end "${class_banner_end} + 1")
        string(SUBSTRING "${class_banner_content}" ${class_banner_end} -1 class_banner_created)
      endif()
    endif()
  endif()
  foreach(class_banner_dir IN ITEMS @DESTINATIONS@)
    if(NOT IS_ABSOLUTE "${class_banner_dir}")
      set(class_banner_dir "${CMAKE_INSTALL_PREFIX}/${class_banner_dir}")
    endif()
    class_banner_staged(class_banner_dir "${class_banner_dir}")
    # The directory and each parent that is not there yet, inside the
    # prefix and short of it: nothing above the prefix is ever the
    # install's.
    while(NOT EXISTS "${class_banner_dir}")
      cmake_path(IS_PREFIX class_banner_prefix "${class_banner_dir}" class_banner_inside)
      if(NOT class_banner_inside OR class_banner_dir STREQUAL class_banner_prefix)
        break()
      endif()
      string(FIND "${class_banner_created}" "\n${class_banner_dir}\n" class_banner_known)
      if(class_banner_known EQUAL -1)
        string(APPEND class_banner_created "${class_banner_dir}\n")
      endif()
      cmake_path(GET class_banner_dir PARENT_PATH class_banner_parent)
      if(class_banner_parent STREQUAL class_banner_dir)
        break()
      endif()
      set(class_banner_dir "${class_banner_parent}")
    endwhile()
  endforeach()
]==])
set(class_banner_record_code [==[
  # The record (the uninstall's script reads it): the DESTDIR, the prefix,
  # the files, then after an empty line the directories.
  set(class_banner_files "")
  foreach(class_banner_file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
    class_banner_staged(class_banner_file "${class_banner_file}")
    string(APPEND class_banner_files "${class_banner_file}\n")
  endforeach()
  file(WRITE "${class_banner_record}"
    "${class_banner_destdir}\n${class_banner_prefix}\n${class_banner_files}${class_banner_created}")
]==])

# class_banner_install_directories(DIR...): record, at install time, which
# of these install destinations (and their parents) the install creates,
# and, once every other install rule has run, where it wrote its files.
function(class_banner_install_directories)
  set(BUILD_DIR ${PROJECT_BINARY_DIR})
  set(DESTINATIONS "")
  foreach(dir IN LISTS ARGN)
    string(APPEND DESTINATIONS " [=[${dir}]=]")
  endforeach()
  string(CONFIGURE "${class_banner_directories_code}" code @ONLY)
  install(CODE "${code}")
  # Deferred to the end of the top directory, whose install rules run
  # after those of every subdirectory added before.
  cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL install CODE "${class_banner_record_code}")
endfunction()
