# Linux on IBM Z (s390x), z196 and later: a static PIE with musl.  Debian's
# musl is built for the z196 (its distinct-operands and load/store-on-
# condition instructions), so the program claims no older machine, as the
# instruction-floor test proves: every instruction of the program is the
# z196's, and some are not the z10's.  qemu runs them on any model it is
# given, and as a user-mode emulator it accepts only its own: the suite runs
# on its "qemu" model, and once more on "max".

set(target_debian_architecture s390x)
set(target_debian_packages g++-s390x-linux-gnu musl-dev:${target_debian_architecture} qemu-user)
set(target_deb_architectures ${target_debian_architecture})
set(target_rpm_architecture s390x)

set(target_elf_machine 22) # EM_S390
set(target_elf_class 64)
set(target_elf_byte_order big)

set(musl_processor s390x)
set(musl_triple s390x-linux-musl)
set(gcc_triple s390x-linux-gnu)
set(musl_cpu_flag -march=z196)
set(musl_instruction_floor z10 z196)
set(qemu_program qemu-s390x)
set(qemu_cpus qemu max)
include(${CMAKE_CURRENT_LIST_DIR}/common/musl.cmake)
