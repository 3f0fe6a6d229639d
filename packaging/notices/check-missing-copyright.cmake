# A toolchain whose copyright file for a library in the program is missing
# or empty makes no release: release/notices stops, says which file and
# which package, and writes nothing.  Tried for each component of the
# program in turn, with its copyright file empty and then absent, in a
# copy of /usr/share/doc that holds the others'.
#
# cmake -D NOTICES_DIR=<the build's notices> -D BUILD_DIR=... -D WORK_DIR=...
#       -D PYTHON=/usr/bin/python3 -D NOTICES=<release/notices>
#       -P check-missing-copyright.cmake

cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/components.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/Directories.cmake)
file(REMOVE_RECURSE "${WORK_DIR}")
notices_components("${NOTICES_DIR}" components)
if(NOT components)
  message(FATAL_ERROR "${NOTICES_DIR}/components.cmake names no component: build first")
endif()

foreach(broken IN LISTS components)
  foreach(how IN ITEMS empty absent)
    set(case "${WORK_DIR}/${how}")
    file(REMOVE_RECURSE "${case}")
    foreach(component IN LISTS components)
      set(package "${components_package_${component}}")
      set(copyright "${components_copyright_${component}}")
      string(REGEX REPLACE ":.*" "" doc_name "${package}")
      set(copy "${case}/doc/${doc_name}/copyright")
      file(MAKE_DIRECTORY "${case}/doc/${doc_name}")
      if(NOT component STREQUAL broken)
        file(COPY_FILE "${copyright}" "${copy}")
      elseif(how STREQUAL "empty")
        file(WRITE "${copy}" "")
        set(broken_file "${copy}")
      else()
        set(broken_file "${copy}")
      endif()
    endforeach()
    file(MAKE_DIRECTORY "${case}/out")
    execute_process(
      COMMAND ${PYTHON} -B ${NOTICES} --map ${NOTICES_DIR}/class-banner.map
        --build-dir ${BUILD_DIR} --output-dir ${case}/out --program usr/bin/program
        --copyright-root ${case}/doc
      RESULT_VARIABLE status ERROR_VARIABLE error)
    string(REGEX REPLACE "[ \n]+" " " error "${error}")
    directory_entries(written "${case}/out")
    string(FIND "${error}" "${broken_file} is missing or empty" named)
    if(status EQUAL 0)
      message(SEND_ERROR "with ${broken_file} ${how}, the notices were written all the same")
    elseif(named LESS 0)
      message(SEND_ERROR "with ${broken_file} ${how}, the notices stopped without naming it: ${error}")
    elseif(written)
      message(SEND_ERROR "with ${broken_file} ${how}, the notices stopped but wrote ${written}")
    else()
      message(STATUS "with ${broken_file} ${how}, the notices stop and write nothing")
    endif()
  endforeach()
endforeach()
file(REMOVE_RECURSE "${WORK_DIR}")
