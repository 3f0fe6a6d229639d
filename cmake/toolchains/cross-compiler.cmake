# Shared by the toolchain files: a Debian cross compiler named
# ${toolchain_prefix}-g++, with its libraries and headers in
# /usr/${toolchain_prefix} and its programs taken from the host.

set(CMAKE_CXX_COMPILER ${toolchain_prefix}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${toolchain_prefix})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
