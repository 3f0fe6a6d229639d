# cmake --install puts every file where users look for it, in a prefix
# named as people name their folders, and records as created exactly the
# directories that it made there.
#
# cmake -D BUILD_DIR=... -D CONFIG=... -D WORK_DIR=... -D "FILES=bin/class-banner;..."
#       -P check-install.cmake

cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/helpers.cmake)
file(REMOVE_RECURSE "${WORK_DIR}")
set(prefix "${WORK_DIR}/old [backup]")

# Naming the component sends the install record to its own file, and
# leaves the install_manifest.txt of the developer's own install alone.
run("${CMAKE_COMMAND}" --install "${BUILD_DIR}" --config "${CONFIG}"
  --component Unspecified --prefix "${prefix}")
check_installed_set("cmake --install" "${prefix}" ${FILES})

# The record of the directories made (cmake/Uninstall.cmake): this prefix,
# then each directory under it, and nothing of an install before.
directory_entries(made "${prefix}" RECURSE)
set(expected "${prefix}\n")
foreach(entry IN LISTS made)
  if(IS_DIRECTORY "${prefix}/${entry}")
    string(APPEND expected "${prefix}/${entry}\n")
  endif()
endforeach()
file(READ "${BUILD_DIR}/install_directories_Unspecified.txt" record)
# In any order: sorted by line.
foreach(text IN ITEMS expected record)
  string(REPLACE "\n" ";" lines "${${text}}")
  list(SORT lines)
  set(${text} "${lines}")
endforeach()
if(NOT record STREQUAL expected)
  message(SEND_ERROR "the install recorded as made:\n  ${record}\nand it made:\n  ${expected}")
endif()
