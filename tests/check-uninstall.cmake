# The uninstall target takes away what cmake --install put in a prefix
# named as people name their folders: the files of its manifest, and the
# directories that the install created that are empty now.  The prefix,
# the directories that were there before, a file of the user's own in a
# directory that the install created, and another program's files stay.
#
# cmake -D BUILD_DIR=... -D SOURCE_DIR=... -D CONFIG=... -D WORK_DIR=...
#       -D "FILES=bin/class-banner;..." -P check-uninstall.cmake

cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/helpers.cmake)
file(REMOVE_RECURSE "${WORK_DIR}")

# install(PREFIX): installs into the prefix, as the uninstall target's own
# script is run with the component whose manifest the install wrote
# (naming it leaves the developer's own install_manifest.txt alone).
function(install prefix)
  run("${CMAKE_COMMAND}" --install "${BUILD_DIR}" --config "${CONFIG}"
    --component Unspecified --prefix "${prefix}")
  foreach(path IN LISTS FILES)
    if(NOT EXISTS "${prefix}/${path}")
      message(FATAL_ERROR "cmake --install did not install ${path} into ${prefix}")
    endif()
  endforeach()
endfunction()
macro(uninstall)
  run("${CMAKE_COMMAND}" -D "BUILD_DIR=${BUILD_DIR}" -D COMPONENT=Unspecified
    -P "${SOURCE_DIR}/cmake/Uninstall.cmake")
  foreach(record install_manifest_Unspecified.txt install_directories_Unspecified.txt)
    if(EXISTS "${BUILD_DIR}/${record}")
      message(SEND_ERROR "the uninstall left ${record} in the build tree")
    endif()
  endforeach()
endmacro()
# expect_contents(PREFIX ENTRY...): the prefix holds these entries and no
# other.
function(expect_contents prefix)
  directory_entries(found "${prefix}" RECURSE)
  set(expected ${ARGN})
  list(SORT expected)
  if(NOT found STREQUAL expected)
    message(SEND_ERROR "after the uninstall ${prefix} holds:\n  ${found}\nexpected:\n  ${expected}")
  endif()
endfunction()

foreach(name IN ITEMS "my äpps" "class-banner (1)" "old [backup]" "C & C++" "100%")
  message(STATUS "Into ${name}")
  # A prefix that other programs share: its bin/ and share/man/ are there
  # already, and bin/ holds another program.  Installed twice, uninstalled
  # once: nothing left but what was there.
  set(prefix "${WORK_DIR}/shared/${name}")
  file(MAKE_DIRECTORY "${prefix}/share/man")
  file(WRITE "${prefix}/bin/other-program" "")
  directory_entries(before "${prefix}" RECURSE)
  install("${prefix}")
  install("${prefix}")
  uninstall()
  expect_contents("${prefix}" ${before})

  # A prefix of its own, where the install creates every directory.  A
  # directory into which the user or another program has put a file
  # since stays with that file.
  set(prefix "${WORK_DIR}/own/${name}")
  file(MAKE_DIRECTORY "${prefix}")
  install("${prefix}")
  set(theirs bin/mine share/doc/class-banner/notes.txt share/doc/other-program/README)
  foreach(file IN LISTS theirs)
    file(WRITE "${prefix}/${file}" "")
  endforeach()
  uninstall()
  expect_contents("${prefix}" ${theirs}
    bin share share/doc share/doc/class-banner share/doc/other-program)
endforeach()
