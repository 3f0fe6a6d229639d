# Static PIEs for Linux on x86-64, with musl (Debian: musl-dev and g++),
# for the first x86-64 processors on: tested natively and under qemu-x86_64
# (Debian: qemu-user) on its qemu64 processor, which has only what every
# x86-64 processor has.

set(musl_processor x86_64)
set(musl_triple x86_64-linux-musl)
set(gcc_triple x86_64-linux-gnu)
set(musl_march x86-64)
set(qemu_program qemu-x86_64)
set(qemu_cpus qemu64)
include(${CMAKE_CURRENT_LIST_DIR}/musl.cmake)
