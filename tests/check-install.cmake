# Installs the build into a scratch prefix, then packs it with CPack, and
# checks that both put each file where users look for it.
#
# cmake -D BUILD_DIR=... -D CONFIG=... -D WORK_DIR=... -D "FILES=bin/banner;..."
#       -P check-install.cmake

file(REMOVE_RECURSE "${WORK_DIR}")

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "failed (${status}): ${ARGN}")
  endif()
endfunction()

run("${CMAKE_COMMAND}" --install "${BUILD_DIR}" --config "${CONFIG}"
  --prefix "${WORK_DIR}/prefix")
foreach(path IN LISTS FILES)
  if(NOT EXISTS "${WORK_DIR}/prefix/${path}")
    message(SEND_ERROR "cmake --install did not install ${path}")
  endif()
endforeach()

run("${CMAKE_CPACK_COMMAND}" --config "${BUILD_DIR}/CPackConfig.cmake"
  -C "${CONFIG}" -B "${WORK_DIR}/package")
file(GLOB archives "${WORK_DIR}/package/*.tar.gz" "${WORK_DIR}/package/*.zip")
list(LENGTH archives count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "cpack made ${count} archives, expected one: ${archives}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar tf "${archives}"
  OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot list ${archives}")
endif()
message(STATUS "${archives} holds:\n${listing}")
foreach(path IN LISTS FILES)
  string(FIND "${listing}" "/${path}\n" found)
  if(found EQUAL -1)
    message(SEND_ERROR "the archive lacks ${path}")
  endif()
endforeach()
