# cmake --install puts every file where users look for it, in a prefix
# named as people name their folders, and records exactly the files that
# it wrote there and, as created, the directories that it made.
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

# The record (cmake/Uninstall.cmake): no DESTDIR, this prefix, each file
# installed, and after an empty line each directory under the prefix,
# and nothing of an install before.
directory_entries(made "${prefix}" RECURSE)
set(expected_files "")
set(expected_directories "")
foreach(entry IN LISTS made)
  if(IS_DIRECTORY "${prefix}/${entry}")
    list(APPEND expected_directories "${prefix}/${entry}")
  else()
    list(APPEND expected_files "${prefix}/${entry}")
  endif()
endforeach()
file(READ "${BUILD_DIR}/install_record_Unspecified.txt" record)
string(LENGTH "\n${prefix}\n" head_length)
string(SUBSTRING "${record}" 0 ${head_length} head)
string(FIND "${record}" "\n\n" end)
if(NOT head STREQUAL "\n${prefix}\n" OR end EQUAL -1)
  message(FATAL_ERROR "the install's record begins with neither an empty DESTDIR and "
    "${prefix} nor has its list of files an end:\n${record}")
endif()
math(EXPR files_length "${end} + 1 - ${head_length}")
string(SUBSTRING "${record}" ${head_length} ${files_length} recorded_files)
math(EXPR end "${end} + 2")
string(SUBSTRING "${record}" ${end} -1 recorded_directories)
# In any order: sorted by line.
foreach(kind IN ITEMS files directories)
  string(REGEX REPLACE "\n$" "" lines "${recorded_${kind}}")
  string(REPLACE "\n" ";" lines "${lines}")
  list(SORT lines)
  list(SORT expected_${kind})
  if(NOT lines STREQUAL expected_${kind})
    message(SEND_ERROR "the install recorded as its ${kind}:\n  ${lines}\nand it made:\n  ${expected_${kind}}")
  endif()
endforeach()
