# Static PIEs for Linux on x86-64 with musl (Debian: musl-dev and g++),
# tested under qemu-x86_64 (Debian: qemu-user) where the host is not x86-64.

set(musl_processor x86_64)
set(musl_triple x86_64-linux-musl)
set(gcc_triple x86_64-linux-gnu)
set(qemu_program qemu-x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/musl.cmake)
