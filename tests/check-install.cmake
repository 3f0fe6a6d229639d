# cmake --install puts every file where users look for it.
#
# cmake -D BUILD_DIR=... -D CONFIG=... -D WORK_DIR=... -D "FILES=bin/class-banner;..."
#       -P check-install.cmake

cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/helpers.cmake)
file(REMOVE_RECURSE "${WORK_DIR}")

# Naming the component sends the install record to its own file, and
# leaves the install_manifest.txt of the developer's own install alone.
run("${CMAKE_COMMAND}" --install "${BUILD_DIR}" --config "${CONFIG}"
  --component Unspecified --prefix "${WORK_DIR}/prefix")
check_installed_set("cmake --install" "${WORK_DIR}/prefix" ${FILES})
