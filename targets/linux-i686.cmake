# Linux on 32-bit x86 PCs, i686 (Pentium Pro) and later: a static PIE with
# musl, proven under qemu on a Pentium II: a 64-bit kernel may well refuse
# to run 32-bit programs itself.

set(target_debian_architecture i386)
set(target_debian_packages g++-i686-linux-gnu musl-dev:${target_debian_architecture} qemu-user)
set(target_deb_architectures ${target_debian_architecture})
set(target_rpm_architecture "")

set(target_elf_machine 3) # EM_386
set(target_elf_class 32)
set(target_elf_byte_order little)

set(musl_processor i686)
set(musl_triple i386-linux-musl)
set(gcc_triple i686-linux-gnu)
set(musl_cpu_flag -march=i686)
set(qemu_program qemu-i386)
set(qemu_cpus pentium2)
include(${CMAKE_CURRENT_LIST_DIR}/common/musl.cmake)
