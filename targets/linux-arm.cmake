# Every 32-bit ARM Linux, ARMv5TE and later: a static PIE with musl, proven
# under qemu on an ARM926, an ARM1176 (Raspberry Pi Zero and 1) and a
# Cortex-A7 (Pi 2).  A static program brings its own C library, so its
# soft-float code runs on hard-float (armhf) systems just as well as on
# armel ones: one program, a Debian package for each.

set(target_debian_architecture armel)
set(target_debian_packages g++-arm-linux-gnueabi musl-dev:${target_debian_architecture} qemu-user)
set(target_deb_architectures armhf ${target_debian_architecture})
set(target_rpm_architecture "")

set(target_elf_machine 40) # EM_ARM
set(target_elf_class 32)
set(target_elf_byte_order little)
set(target_elf_float_abi soft)

set(musl_processor arm)
set(musl_triple arm-linux-musleabi)
set(gcc_triple arm-linux-gnueabi)
set(musl_cpu_flag -march=armv5te)
set(qemu_program qemu-arm)
set(qemu_cpus arm926 arm1176 cortex-a7)
include(${CMAKE_CURRENT_LIST_DIR}/common/musl.cmake)
