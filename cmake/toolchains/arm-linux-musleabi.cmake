# Static PIEs for every 32-bit ARM Linux, ARMv5TE and later, with musl
# (Debian: musl-dev:armel and g++-arm-linux-gnueabi), tested under qemu-arm
# (Debian: qemu-user).  A static program brings its own C library, so
# soft-float code runs on hard-float (armhf) systems just as well: one build
# serves the ARM9 boards, the Raspberry Pi Zero and 1 (ARM1176, ARMv6) and
# the Pi 2 and later.

set(musl_processor arm)
set(musl_triple arm-linux-musleabi)
set(gcc_triple arm-linux-gnueabi)
set(musl_march armv5te)
set(qemu_program qemu-arm)
set(qemu_cpus arm926 arm1176 cortex-a7)
include(${CMAKE_CURRENT_LIST_DIR}/musl.cmake)
