# Cross-build for Linux on ARM64 with Debian's g++-aarch64-linux-gnu, and run
# the tests under qemu-aarch64 (Debian: qemu-user) when it is installed.

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(toolchain_prefix aarch64-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/cross-compiler.cmake)

# -L lets a dynamically linked build find its loader and C library in the
# cross sysroot; a static one needs neither.  Configure with
# -D CMAKE_CROSSCOMPILING_EMULATOR= to build without running anything.
if(NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(QEMU_AARCH64_PROGRAM qemu-aarch64)
  if(QEMU_AARCH64_PROGRAM)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${QEMU_AARCH64_PROGRAM} -L /usr/${toolchain_prefix})
  endif()
endif()
