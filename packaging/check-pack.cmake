# cpack makes every package of the build, once, into PACKAGES, where the
# format's tests check them and from where publish copies them out: the
# archive, and the Debian, RPM and Windows installer packages where the
# target has them.  EXTRA_PACKS: the cpack arguments of each further
# package of one format, "|"-separated, one run an item.
#
# cmake -D BUILD_DIR=... -D CONFIG=... -D WORK_DIR=... -D PACKAGES=...
#       -D "EXTRA_PACKS=..." -P check-pack.cmake

cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/../cmake/Directories.cmake)

file(REMOVE_RECURSE "${WORK_DIR}" "${PACKAGES}")
file(MAKE_DIRECTORY "${WORK_DIR}")

# rpmbuild cannot work in a path with a blank in it, and cpack's RPM
# generator refuses one; rpm reads a '%' in it as a macro.  A link to the
# same folder from a path of plain characters serves them all.  It lies in
# a temporary folder, removed after.
set(package_dir "${WORK_DIR}")
set(link_dir "")
string(REGEX REPLACE "[-A-Za-z0-9_./+]" "" unusual "${WORK_DIR}")
if(NOT unusual STREQUAL "")
  execute_process(COMMAND mktemp -d OUTPUT_VARIABLE link_dir
    OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  set(package_dir "${link_dir}/pack")
  file(CREATE_LINK "${WORK_DIR}" "${package_dir}" SYMBOLIC)
endif()

# cpack installs as cmake --install does; naming the component sends the
# install record to its own file, and leaves the install_manifest.txt of
# the developer's own install alone.
set(project "${BUILD_DIR};class-banner;Unspecified;/")
set(failed "")
# The first run, "-", makes every format's package.
foreach(run IN ITEMS "-" ${EXTRA_PACKS})
  string(REPLACE "|" ";" arguments "${run}")
  list(REMOVE_ITEM arguments "-")
  execute_process(
    COMMAND "${CMAKE_CPACK_COMMAND}" --config "${BUILD_DIR}/CPackConfig.cmake" -C "${CONFIG}"
      -B "${package_dir}" -D "CPACK_OUTPUT_FILE_PREFIX=${PACKAGES}"
      "-DCPACK_INSTALL_CMAKE_PROJECTS=${project}"
      ${arguments}
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    set(failed "cpack ${arguments} failed (${status})")
    break()
  endif()
endforeach()
if(link_dir)
  file(REMOVE "${package_dir}")
  remove_empty_directory("${link_dir}" error)
  if(error)
    message(FATAL_ERROR "could not remove ${link_dir}, which held only a link: ${error}")
  endif()
endif()
if(failed)
  message(FATAL_ERROR "${failed}")
endif()
directory_entries(made "${PACKAGES}")
if(NOT made)
  message(FATAL_ERROR "cpack made nothing in ${PACKAGES}")
endif()
message(STATUS "cpack made: ${made}")
