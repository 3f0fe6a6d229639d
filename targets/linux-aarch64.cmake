# Linux on 64-bit ARM, ARMv8-A and later: a static PIE with musl, proven
# under qemu on a Cortex-A53, the processor of the Raspberry Pi 3.

set(target_debian_architecture arm64)
set(target_debian_packages g++-aarch64-linux-gnu musl-dev:${target_debian_architecture} qemu-user)
set(target_deb_architectures ${target_debian_architecture})
set(target_rpm_architecture aarch64)

set(target_elf_machine 183) # EM_AARCH64
set(target_elf_class 64)
set(target_elf_byte_order little)

set(musl_processor aarch64)
set(musl_triple aarch64-linux-musl)
set(gcc_triple aarch64-linux-gnu)
set(musl_cpu_flag -march=armv8-a)
set(qemu_program qemu-aarch64)
set(qemu_cpus cortex-a53)
include(${CMAKE_CURRENT_LIST_DIR}/common/musl.cmake)
