# Shared by the toolchain files: a Debian cross compiler named
# ${toolchain_prefix}-g++, with its libraries and headers in
# /usr/${toolchain_prefix} and its programs taken from the host.

set(CMAKE_CXX_COMPILER ${toolchain_prefix}-g++)

# The Debian packages that the tests name when a tool is missing: the
# emulator is the toolchain file's to set.
if(NOT CLASS_BANNER_TEST_BINUTILS_PACKAGE)
  string(REPLACE "_" "-" CLASS_BANNER_TEST_BINUTILS_PACKAGE binutils-${toolchain_prefix})
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${toolchain_prefix})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
