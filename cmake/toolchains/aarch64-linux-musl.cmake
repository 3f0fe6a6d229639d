# Static PIEs for Linux on ARM64, ARMv8-A and later, with musl (Debian:
# musl-dev:arm64 and g++-aarch64-linux-gnu), tested under qemu-aarch64
# (Debian: qemu-user) on a Cortex-A53, the processor of the Raspberry Pi 3.

set(musl_processor aarch64)
set(musl_triple aarch64-linux-musl)
set(gcc_triple aarch64-linux-gnu)
set(musl_march armv8-a)
set(qemu_program qemu-aarch64)
set(qemu_cpus cortex-a53)
include(${CMAKE_CURRENT_LIST_DIR}/musl.cmake)
