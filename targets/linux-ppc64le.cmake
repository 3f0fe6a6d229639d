# Linux on 64-bit little-endian POWER, POWER8 and later: a static PIE with
# musl, proven under qemu on a POWER8 and a POWER9.

set(target_debian_architecture ppc64el)
set(target_debian_packages g++-powerpc64le-linux-gnu musl-dev:${target_debian_architecture} qemu-user)
set(target_deb_architectures ${target_debian_architecture})
set(target_rpm_architecture ppc64le)

set(target_elf_machine 21) # EM_PPC64
set(target_elf_class 64)
set(target_elf_byte_order little)

set(musl_processor ppc64le)
set(musl_triple powerpc64le-linux-musl)
set(gcc_triple powerpc64le-linux-gnu)
set(musl_cpu_flag -mcpu=power8)
set(qemu_program qemu-ppc64le)
set(qemu_cpus power8 power9)
include(${CMAKE_CURRENT_LIST_DIR}/common/musl.cmake)
