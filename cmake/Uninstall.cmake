# The uninstall target, and the record it needs.
#
# install_manifest.txt lists the files that cmake --install put in place,
# but not the directories it made for them.  So the install first notes,
# in install_directories.txt beside the manifest, its prefix and each
# directory that it is about to create; the uninstall removes the files in
# the manifest and then each of those directories that is empty now.  A
# directory that was there before the install (bin/, share/man/ of a
# shared prefix) stays, and so does the prefix itself and anything that
# someone else has put in a directory since.  Both files are named like
# cmake's own manifest: install_manifest_<component>.txt for a component's
# install.  Like the manifest, the record is the last install's: an
# install into another prefix starts it anew.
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

  if(COMPONENT)
    set(suffix _${COMPONENT})
  endif()
  set(manifest "${BUILD_DIR}/install_manifest${suffix}.txt")
  set(record "${BUILD_DIR}/install_directories${suffix}.txt")
  if(NOT EXISTS "${manifest}")
    message(FATAL_ERROR "${manifest} does not exist: nothing was installed from this build tree, "
      "or it was uninstalled already.")
  endif()
  file(READ "${manifest}" files)
  while(NOT files STREQUAL "")
    next_line(files file)
    if(file STREQUAL "")
      continue()
    endif()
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

  # The record: the prefix, then the directories, a line each.  A parent
  # empties only once its children are gone, so the directories are tried
  # again while any of them goes.
  set(pending "")
  if(EXISTS "${record}")
    file(READ "${record}" pending)
    next_line(pending prefix)
  endif()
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
# filled in now, each in brackets, which take any path as it is.
set(class_banner_record_code [==[
  set(class_banner_record [=[@BUILD_DIR@]=])
  if(CMAKE_INSTALL_COMPONENT)
    string(APPEND class_banner_record "/install_directories_${CMAKE_INSTALL_COMPONENT}.txt")
  else()
    string(APPEND class_banner_record "/install_directories.txt")
  endif()
  # Compared as strings below: normal, absolute, and without a trailing
  # slash, which cpack's prefix "/" would otherwise leave.
  set(class_banner_prefix "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
  cmake_path(ABSOLUTE_PATH class_banner_prefix NORMALIZE)
  string(REGEX REPLACE "(.)/+$" "\\1" class_banner_prefix "${class_banner_prefix}")
  # A second install into the same prefix keeps what the first created;
  # one into another prefix starts anew, as the manifest does.  The
  # directories, a line each, "\n" before the first.
  set(class_banner_created "\n")
  if(EXISTS "${class_banner_record}")
    file(READ "${class_banner_record}" class_banner_content)
    string(FIND "${class_banner_content}" "\n" class_banner_end)
    if(class_banner_end GREATER 0)
      string(SUBSTRING "${class_banner_content}" 0 ${class_banner_end} class_banner_recorded)
      if(class_banner_recorded STREQUAL class_banner_prefix)
        string(SUBSTRING "${class_banner_content}" ${class_banner_end} -1 class_banner_created)
      endif()
    endif()
  endif()
  foreach(class_banner_dir IN ITEMS @DESTINATIONS@)
    if(IS_ABSOLUTE "${class_banner_dir}")
      set(class_banner_dir "$ENV{DESTDIR}${class_banner_dir}")
    else()
      set(class_banner_dir "${class_banner_prefix}/${class_banner_dir}")
    endif()
    cmake_path(ABSOLUTE_PATH class_banner_dir NORMALIZE)
    string(REGEX REPLACE "(.)/+$" "\\1" class_banner_dir "${class_banner_dir}")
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
  file(WRITE "${class_banner_record}" "${class_banner_prefix}${class_banner_created}")
]==])

# class_banner_install_directories(DIR...): record, at install time, which
# of these install destinations (and their parents) the install creates.
function(class_banner_install_directories)
  set(BUILD_DIR ${PROJECT_BINARY_DIR})
  set(DESTINATIONS "")
  foreach(dir IN LISTS ARGN)
    string(APPEND DESTINATIONS " [=[${dir}]=]")
  endforeach()
  string(CONFIGURE "${class_banner_record_code}" code @ONLY)
  install(CODE "${code}")
endfunction()
