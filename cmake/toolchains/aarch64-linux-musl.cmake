# Static PIEs for Linux on ARM64 with musl (Debian: musl-dev:arm64 and
# g++-aarch64-linux-gnu), tested under qemu-aarch64 (Debian: qemu-user)
# where the host is not ARM64.

set(musl_processor aarch64)
set(musl_triple aarch64-linux-musl)
set(gcc_triple aarch64-linux-gnu)
set(qemu_program qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/musl.cmake)
