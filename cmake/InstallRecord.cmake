# The install's record, which the uninstall reads (Uninstall.cmake).  The
# install runs this file itself, through install(SCRIPT), twice: before it
# puts anything in place, to see which directories are there already; and
# after its last file, to write the record, so that an install that stops
# midway leaves the record of the one before it, as it leaves its manifest.
#
# It is never written into: all it knows it reads as values.  The build
# tree is the folder of the cmake_install.cmake that runs it; the install
# destinations are the lines of install_destinations.txt there, which
# class_banner_install_directories() writes; the prefix, the component,
# DESTDIR and the files installed are the install's own.  It runs in the
# scope of cmake_install.cmake, so each name it sets begins with
# class_banner_.

if(NOT DEFINED class_banner_record)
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

  cmake_path(GET CMAKE_PARENT_LIST_FILE PARENT_PATH class_banner_build)
  if(CMAKE_INSTALL_COMPONENT)
    set(class_banner_record "${class_banner_build}/install_record_${CMAKE_INSTALL_COMPONENT}.txt")
  else()
    set(class_banner_record "${class_banner_build}/install_record.txt")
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
  # The destinations as the install writes into them, a line each, "\n"
  # before the first, where the record looks for each file it installed.
  set(class_banner_destinations "\n")
  file(READ "${class_banner_build}/install_destinations.txt" class_banner_lines)
  while(class_banner_lines MATCHES "^([^\n]*)\n(.*)$")
    set(class_banner_dir "${CMAKE_MATCH_1}")
    set(class_banner_lines "${CMAKE_MATCH_2}")
    if(NOT IS_ABSOLUTE "${class_banner_dir}")
      set(class_banner_dir "${CMAKE_INSTALL_PREFIX}/${class_banner_dir}")
    endif()
    class_banner_staged(class_banner_dir "${class_banner_dir}")
    string(APPEND class_banner_destinations "${class_banner_dir}\n")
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
  endwhile()
  return()
endif()

# The files.  cmake's list of them splits a path at each ';' in it, as in
# a prefix named `tea;milk`: the pieces are joined again until they make
# a file in one of the destinations.
set(class_banner_files "")
set(class_banner_file "")
set(class_banner_rest "${CMAKE_INSTALL_MANIFEST_FILES}")
while(NOT class_banner_rest STREQUAL "")
  if(class_banner_rest MATCHES "^([^;]*);(.*)$")
    string(APPEND class_banner_file "${CMAKE_MATCH_1}")
    set(class_banner_rest "${CMAKE_MATCH_2}")
  else()
    string(APPEND class_banner_file "${class_banner_rest}")
    set(class_banner_rest "")
  endif()
  class_banner_staged(class_banner_path "${class_banner_file}")
  cmake_path(GET class_banner_path PARENT_PATH class_banner_parent)
  string(FIND "${class_banner_destinations}" "\n${class_banner_parent}\n" class_banner_known)
  if(class_banner_known EQUAL -1)
    string(APPEND class_banner_file ";")
  else()
    string(APPEND class_banner_files "${class_banner_path}\n")
    set(class_banner_file "")
  endif()
endwhile()
if(NOT class_banner_file STREQUAL "")
  message(FATAL_ERROR "the install wrote ${class_banner_file} outside the destinations "
    "that class_banner_install_directories() was given, so the uninstall would not know "
    "the folders it made for it.")
endif()
# The record: the DESTDIR, the prefix, the files, then after an empty line
# the directories.
file(WRITE "${class_banner_record}"
  "${class_banner_destdir}\n${class_banner_prefix}\n${class_banner_files}${class_banner_created}")
unset(class_banner_record)
