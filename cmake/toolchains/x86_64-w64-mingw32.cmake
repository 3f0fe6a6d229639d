# Cross-build for Windows x86-64 with MinGW-w64 (Debian: g++-mingw-w64-x86-64)
# and run the tests under wine (Debian: wine64) when it is installed.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(toolchain_prefix x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/cross-compiler.cmake)

# Debian keeps the 64-bit loader out of PATH.  wine runs with all that it
# keeps in the build tree: its prefix, instead of ~/.wine, and its server's
# directory, instead of /tmp.  With its menu builder off, it writes no menu
# entries under ~/.config and ~/.local either.  It finds a program whose
# path is not ASCII only in a UTF-8 locale; the Windows C runtime never reads
# LC_ALL, so the program is no different for it.  WINEDEBUG=-all keeps
# wine's own chatter out of the program's standard error.  Configure with
# -D CMAKE_CROSSCOMPILING_EMULATOR= to build without running anything.
if(NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(WINE_PROGRAM NAMES wine64 wine PATHS /usr/lib/wine)
  find_program(WINESERVER_PROGRAM NAMES wineserver64 wineserver PATHS /usr/lib/wine)
  if(WINE_PROGRAM AND WINESERVER_PROGRAM)
    set(wine_environment ${CMAKE_COMMAND} -E env
      WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix TMPDIR=${CMAKE_BINARY_DIR} LC_ALL=C.UTF-8
      WINEDEBUG=-all WINEDLLOVERRIDES=winemenubuilder.exe=d)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${wine_environment} ${WINE_PROGRAM})
    # Wine finishes setting up a new prefix in the background, after the
    # first program has ended; the tests wait for that before they start.
    set(CLASS_BANNER_EMULATOR_SETTLE ${wine_environment} ${WINESERVER_PROGRAM} --wait)
  endif()
endif()
