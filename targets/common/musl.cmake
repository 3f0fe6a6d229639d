# Shared by the Linux target files, which set musl_processor (CMake's name
# for the processor), musl_triple (where Debian's musl-dev keeps musl for that
# processor), gcc_triple (the Debian GCC that targets it), musl_cpu_flag
# (GCC's option for the oldest processor family the code is for: -march,
# or -mcpu where the port has no -march), qemu_program, and qemu_cpus:
# the processors, as qemu names them, that the program is proven on, the
# oldest first.
#
# Debian's GCC targets glibc; these lines point it at musl instead, for a
# static PIE that needs no C library on the machine it runs on.  They are
# the whole difference, kept in one place:
#   -nostdinc -isystem: musl's headers, and neither glibc's nor libstdc++'s
#       (libstdc++'s are configured for glibc).  The program includes only
#       C headers, so nothing else is needed.
#   musl_cpu_flag: the oldest processors the release claims, stated rather
#       than left to the compiler's default, which differs between Debian's
#       ports and releases.
#   -fno-exceptions: no C++ runtime is linked, so nothing may refer to one;
#       on ARM even main would name the runtime's unwinder otherwise.
#   -B: musl's start files come first, so -static-pie picks musl's rcrt1.o,
#       and -lc finds musl's libc.a.
#   -nodefaultlibs and the link rule's last words: the C library and GCC's
#       own helpers, grouped because each calls the other on ARM.  They are
#       in the rule, not in CMAKE_CXX_STANDARD_LIBRARIES, so that CMake's
#       own first test links find them too.
#   -Bstatic --no-dynamic-linker: musl is installed here as a static
#       library only, and GCC 12's ARM driver, unlike its x86-64 and ARM64
#       ones, still asks for a program interpreter under -static-pie.

# A script (cmake -P) that includes a target's file wants its facts, the
# target_* variables above the include, and may run before musl is
# installed: it gets them and nothing more.
if(CMAKE_SCRIPT_MODE_FILE)
  return()
endif()

set(musl_include /usr/include/${musl_triple})
set(musl_lib /usr/lib/${musl_triple})
if(NOT EXISTS ${musl_lib}/rcrt1.o OR NOT EXISTS ${musl_include}/stdio.h)
  message(FATAL_ERROR "musl for ${musl_processor} is not installed: install Debian's "
    "musl-dev for it (see BUILDING.md).")
endif()

set(musl_cross_build FALSE)
if(CMAKE_HOST_SYSTEM_PROCESSOR STREQUAL musl_processor)
  set(CMAKE_CXX_COMPILER ${gcc_triple}-g++)
else()
  set(musl_cross_build TRUE)
  set(CMAKE_SYSTEM_NAME Linux)
  set(CMAKE_SYSTEM_PROCESSOR ${musl_processor})
  set(toolchain_prefix ${gcc_triple})
  set(CLASS_BANNER_TEST_EMULATOR_PACKAGE qemu-user)
  include(${CMAKE_CURRENT_LIST_DIR}/cross-compiler.cmake)
endif()

# The tests run the program on the oldest processor it claims, and on each
# of the others in qemu_cpus: tests/CMakeLists.txt reads
# CLASS_BANNER_TEST_PROCESSORS and CLASS_BANNER_TEST_PROCESSOR_EMULATOR.  A cross
# build runs its whole suite under qemu on the oldest one.  Configure with
# -D CMAKE_CROSSCOMPILING_EMULATOR= to build without running anything.
if(NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(QEMU_PROGRAM_${musl_processor} ${qemu_program})
  set(CLASS_BANNER_TEST_PROCESSORS ${qemu_cpus})
  set(CLASS_BANNER_TEST_PROCESSOR_EMULATOR ${QEMU_PROGRAM_${musl_processor}})
  if(musl_cross_build)
    list(POP_FRONT CLASS_BANNER_TEST_PROCESSORS oldest_cpu)
    if(QEMU_PROGRAM_${musl_processor})
      set(CMAKE_CROSSCOMPILING_EMULATOR ${QEMU_PROGRAM_${musl_processor}} -cpu ${oldest_cpu})
    endif()
  endif()
endif()

# A target whose emulator runs newer instructions than the model it is
# given proves its oldest processor level from the instructions instead:
# musl_instruction_floor names the level before it, and it (see
# tests/check-instruction-floor.sh).
if(DEFINED musl_instruction_floor)
  set(CLASS_BANNER_TEST_INSTRUCTION_FLOOR ${musl_instruction_floor})
  find_program(CLASS_BANNER_TEST_ASSEMBLER ${gcc_triple}-as)
endif()

set(CMAKE_CXX_FLAGS_INIT "${musl_cpu_flag} -nostdinc -isystem ${musl_include} -fno-exceptions")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-B${musl_lib}/ -nodefaultlibs -Wl,-Bstatic,--no-dynamic-linker")
string(JOIN " " CMAKE_CXX_LINK_EXECUTABLE
  "<CMAKE_CXX_COMPILER> <FLAGS> <CMAKE_CXX_LINK_FLAGS> <LINK_FLAGS> <OBJECTS>"
  "-o <TARGET> <LINK_LIBRARIES> -Wl,--start-group -lc -lgcc -Wl,--end-group")

# musl is linked statically here, always.
set(CLASS_BANNER_STATIC ON CACHE BOOL "Link a static PIE that needs no shared library (Linux)")
