# Static PIEs for Linux on 32-bit x86 PCs, i686 (Pentium Pro) and later,
# with musl (Debian: musl-dev:i386 and g++-i686-linux-gnu), tested under
# qemu-i386 (Debian: qemu-user): a 64-bit kernel may well refuse to run
# 32-bit programs itself.

set(musl_processor i686)
set(musl_triple i386-linux-musl)
set(gcc_triple i686-linux-gnu)
set(musl_march i686)
set(qemu_program qemu-i386)
set(qemu_cpus pentium2)
include(${CMAKE_CURRENT_LIST_DIR}/musl.cmake)
