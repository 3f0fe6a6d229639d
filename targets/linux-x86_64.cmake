# Linux on x86-64: a static PIE with musl for the first x86-64 processors
# on, proven natively and under qemu on its qemu64 processor, which has only
# what every x86-64 processor has.

set(target_debian_architecture amd64)
set(target_debian_packages musl-dev qemu-user makepkg pacman-package-manager libarchive-tools zstd)
set(target_deb_architectures ${target_debian_architecture})
set(target_rpm_architecture x86_64)
# The Arch Linux package's architecture (packaging/arch/): this target's
# alone.
set(target_arch_architecture x86_64)

set(target_elf_machine 62) # EM_X86_64
set(target_elf_class 64)
set(target_elf_byte_order little)

set(musl_processor x86_64)
set(musl_triple x86_64-linux-musl)
set(gcc_triple x86_64-linux-gnu)
set(musl_cpu_flag -march=x86-64)
set(qemu_program qemu-x86_64)
set(qemu_cpus qemu64)
include(${CMAKE_CURRENT_LIST_DIR}/common/musl.cmake)
