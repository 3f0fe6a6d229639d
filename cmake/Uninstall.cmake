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
# `C & C++`, `100%`, `tea;milk`): they are read line by line, never
# matched as a pattern nor written into code, and a directory is removed
# only by a call that fails on one that is not empty, never recursively.
#
# include(cmake/Uninstall.cmake) before the first install() rule; then
# class_banner_install_directories(DIR...) with every install destination.
# The install writes its record with InstallRecord.cmake.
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

# class_banner_install_directories(DIR...): the install destinations, for
# the record (InstallRecord.cmake) to see which of them the install
# creates and find the files again in them; the install runs it before
# its first rule and, once every other install rule has run, again.
function(class_banner_install_directories)
  list(JOIN ARGN "\n" destinations)
  file(WRITE ${PROJECT_BINARY_DIR}/install_destinations.txt "${destinations}\n")
  install(SCRIPT ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/InstallRecord.cmake)
  # Deferred to the end of the top directory, whose install rules run
  # after those of every subdirectory added before.
  cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL class_banner_install_record_last)
endfunction()
function(class_banner_install_record_last)
  install(SCRIPT ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/InstallRecord.cmake)
endfunction()
