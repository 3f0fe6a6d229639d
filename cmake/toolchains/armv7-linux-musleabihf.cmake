# Static PIEs for Linux on ARMv7, hard-float, with musl (Debian: musl-dev:armhf
# and g++-arm-linux-gnueabihf), tested under qemu-arm (Debian: qemu-user)
# where the host is not ARMv7.

set(musl_processor armv7l)
set(musl_triple arm-linux-musleabihf)
set(gcc_triple arm-linux-gnueabihf)
set(qemu_program qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/musl.cmake)
