# The uninstall target, and the record it needs.
#
# install_manifest.txt lists the files that cmake --install put in place,
# but not the directories it made for them.  So the install first notes,
# in install_directories.txt beside the manifest, each directory that it
# is about to create; the uninstall removes the files in the manifest and
# then each of those directories that is left empty.  A directory that was
# there before the install (bin/, share/man/ of a shared prefix) stays, and
# so does the prefix itself and anything that someone else has put in a
# directory since.  Both files are named like cmake's own manifest:
# install_manifest_<component>.txt for a component's install.
#
# include(cmake/Uninstall.cmake) before the first install() rule; then
# class_banner_install_directories(DIR...) with every install destination.
#
# Run as a script, it uninstalls:
#   cmake -D BUILD_DIR=<build tree> [-D COMPONENT=<component>] -P Uninstall.cmake

if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.25)
  if(COMPONENT)
    set(suffix _${COMPONENT})
  endif()
  set(manifest "${BUILD_DIR}/install_manifest${suffix}.txt")
  set(record "${BUILD_DIR}/install_directories${suffix}.txt")
  if(NOT EXISTS "${manifest}")
    message(FATAL_ERROR "${manifest} does not exist: nothing was installed from this build tree, "
      "or it was uninstalled already.")
  endif()
  file(STRINGS "${manifest}" files ENCODING UTF-8)
  foreach(file IN LISTS files)
    if(EXISTS "${file}" OR IS_SYMLINK "${file}")
      message(STATUS "Removing ${file}")
      file(REMOVE "${file}")
      if(EXISTS "${file}" OR IS_SYMLINK "${file}")
        message(FATAL_ERROR "could not remove ${file}")
      endif()
    else()
      message(STATUS "Already gone: ${file}")
    endif()
  endforeach()
  set(directories "")
  if(EXISTS "${record}")
    file(STRINGS "${record}" directories ENCODING UTF-8)
  endif()
  # Deepest first: a directory sorts after its parent.
  list(SORT directories)
  list(REVERSE directories)
  foreach(directory IN LISTS directories)
    if(NOT IS_DIRECTORY "${directory}" OR IS_SYMLINK "${directory}")
      continue()
    endif()
    file(GLOB entries LIST_DIRECTORIES true "${directory}/*" "${directory}/.*")
    if(entries)
      message(STATUS "Keeping ${directory}: it holds files that were not installed from here")
    else()
      message(STATUS "Removing ${directory}")
      file(REMOVE_RECURSE "${directory}")
    endif()
  endforeach()
  file(REMOVE "${manifest}" "${record}")
  return()
endif()

add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -D BUILD_DIR=${PROJECT_BINARY_DIR} -P ${CMAKE_CURRENT_LIST_FILE}
  COMMENT "Removing what cmake --install installed from this build tree"
  VERBATIM)

# The code below runs at install time; @DESTINATIONS@ and @BUILD_DIR@ are
# filled in now.
set(class_banner_record_code [==[
  if(CMAKE_INSTALL_COMPONENT)
    set(class_banner_record "@BUILD_DIR@/install_directories_${CMAKE_INSTALL_COMPONENT}.txt")
  else()
    set(class_banner_record "@BUILD_DIR@/install_directories.txt")
  endif()
  # A second install over the first keeps what the first created.
  set(class_banner_created "")
  if(EXISTS "${class_banner_record}")
    file(STRINGS "${class_banner_record}" class_banner_created ENCODING UTF-8)
  endif()
  # Compared as strings below: normal, absolute, and without a trailing
  # slash, which cpack's prefix "/" would otherwise leave.
  set(class_banner_prefix "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
  cmake_path(ABSOLUTE_PATH class_banner_prefix NORMALIZE)
  string(REGEX REPLACE "(.)/+$" "\\1" class_banner_prefix "${class_banner_prefix}")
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
      list(APPEND class_banner_created "${class_banner_dir}")
      cmake_path(GET class_banner_dir PARENT_PATH class_banner_parent)
      if(class_banner_parent STREQUAL class_banner_dir)
        break()
      endif()
      set(class_banner_dir "${class_banner_parent}")
    endwhile()
  endforeach()
  list(REMOVE_DUPLICATES class_banner_created)
  list(SORT class_banner_created)
  list(JOIN class_banner_created "\n" class_banner_content)
  file(WRITE "${class_banner_record}" "${class_banner_content}\n")
]==])

# class_banner_install_directories(DIR...): record, at install time, which
# of these install destinations (and their parents) the install creates.
function(class_banner_install_directories)
  set(BUILD_DIR ${PROJECT_BINARY_DIR})
  set(DESTINATIONS "")
  foreach(dir IN LISTS ARGN)
    string(APPEND DESTINATIONS " [[${dir}]]")
  endforeach()
  string(CONFIGURE "${class_banner_record_code}" code @ONLY)
  install(CODE "${code}")
endfunction()
