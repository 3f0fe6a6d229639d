# cpack makes every package of the build, once, into WORK_DIR/out, for the
# tests that check them: the archive, and the Debian and RPM packages
# where the target has them.
#
# cmake -D BUILD_DIR=... -D CONFIG=... -D WORK_DIR=... -P check-pack.cmake

cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/package-helpers.cmake)
file(REMOVE_RECURSE "${WORK_DIR}")

# cpack installs as cmake --install does; naming the component sends the
# install record to its own file, and leaves the install_manifest.txt of
# the developer's own install alone.
run("${CMAKE_CPACK_COMMAND}" --config "${BUILD_DIR}/CPackConfig.cmake" -C "${CONFIG}"
  -B "${WORK_DIR}/package" -D "CPACK_OUTPUT_FILE_PREFIX=${WORK_DIR}/out"
  -D "CPACK_INSTALL_CMAKE_PROJECTS=${BUILD_DIR}\;class-banner\;Unspecified\;/")
