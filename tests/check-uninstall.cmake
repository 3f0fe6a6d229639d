# The uninstall target takes away what cmake --install put in a prefix
# whose path has a space and a letter beyond ASCII in it: the files, and
# the directories that the install created, unless something else has been
# put in them since.  The prefix and the directories that were there
# before stay.
#
# cmake -D BUILD_DIR=... -D SOURCE_DIR=... -D CONFIG=... -D WORK_DIR=...
#       -D "FILES=bin/class-banner;..." -P check-uninstall.cmake

cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/helpers.cmake)
file(REMOVE_RECURSE "${WORK_DIR}")
set(prefix "${WORK_DIR}/my äpps")

# A prefix that other programs share: its bin/ and share/man/ are there
# already, and bin/ holds another program.
file(MAKE_DIRECTORY "${prefix}/share/man")
file(WRITE "${prefix}/bin/other-program" "")

function(contents var)
  file(GLOB_RECURSE paths LIST_DIRECTORIES true RELATIVE "${prefix}" "${prefix}/*")
  list(SORT paths)
  set(${var} "${paths}" PARENT_SCOPE)
endfunction()
contents(before)

# install: installs into the prefix, as the uninstall target's own script
# is run with the component whose manifest the install wrote (naming it
# leaves the developer's own install_manifest.txt alone).
macro(install)
  run("${CMAKE_COMMAND}" --install "${BUILD_DIR}" --config "${CONFIG}"
    --component Unspecified --prefix "${prefix}")
endmacro()
macro(uninstall)
  run("${CMAKE_COMMAND}" -D "BUILD_DIR=${BUILD_DIR}" -D COMPONENT=Unspecified
    -P "${SOURCE_DIR}/cmake/Uninstall.cmake")
endmacro()

# Installed twice, uninstalled once: nothing left but what was there.
install()
install()
foreach(path IN LISTS FILES)
  if(NOT EXISTS "${prefix}/${path}")
    message(FATAL_ERROR "cmake --install did not install ${path}")
  endif()
endforeach()
uninstall()
contents(after)
if(NOT after STREQUAL before)
  message(SEND_ERROR "after the uninstall the prefix holds:\n  ${after}\nand before the install:\n  ${before}")
endif()
foreach(record install_manifest_Unspecified.txt install_directories_Unspecified.txt)
  if(EXISTS "${BUILD_DIR}/${record}")
    message(SEND_ERROR "the uninstall left ${record} in the build tree")
  endif()
endforeach()

# A directory that the install created, and into which something else has
# put a file since, stays with that file.
install()
set(theirs share/doc/class-banner/notes.txt)
file(WRITE "${prefix}/${theirs}" "")
uninstall()
contents(after)
set(expected ${before} share/doc share/doc/class-banner ${theirs})
list(SORT expected)
if(NOT after STREQUAL expected)
  message(SEND_ERROR "after the uninstall the prefix holds:\n  ${after}\nexpected:\n  ${expected}")
endif()
