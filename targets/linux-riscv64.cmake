# Linux on 64-bit RISC-V, RV64GC (RVA20 with compressed instructions, what
# every RISC-V Linux distribution asks for): a static PIE with musl, proven
# under qemu on its rv64 processor and on a SiFive U54.

set(target_debian_architecture riscv64)
set(target_debian_packages g++-riscv64-linux-gnu musl-dev:${target_debian_architecture} qemu-user)
# Debian 12 has no musl for riscv64.
set(target_debian_since 13)
set(target_deb_architectures ${target_debian_architecture})
set(target_rpm_architecture "")

set(target_elf_machine 243) # EM_RISCV
set(target_elf_class 64)
set(target_elf_byte_order little)

set(musl_processor riscv64)
set(musl_triple riscv64-linux-musl)
set(gcc_triple riscv64-linux-gnu)
set(musl_cpu_flag -march=rv64gc)
set(qemu_program qemu-riscv64)
set(qemu_cpus rv64 sifive-u54)
include(${CMAKE_CURRENT_LIST_DIR}/common/musl.cmake)
