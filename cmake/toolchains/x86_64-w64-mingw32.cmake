# Cross-build for Windows x86-64 with MinGW-w64 (Debian: g++-mingw-w64-x86-64)
# and run the tests under wine (Debian: wine64) when it is installed.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(toolchain_prefix x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/cross-compiler.cmake)

# Debian keeps the 64-bit loader out of PATH.  A prefix of its own in the
# build tree keeps the runs from touching ~/.wine; with its menu builder
# off, wine writes no menu entries under ~/.config and ~/.local either; and
# WINEDEBUG=-all keeps wine's own chatter out of the program's standard
# error.  Configure with
# -D CMAKE_CROSSCOMPILING_EMULATOR= to build without running anything.
if(NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(WINE_PROGRAM NAMES wine64 wine PATHS /usr/lib/wine)
  if(WINE_PROGRAM)
    set(CMAKE_CROSSCOMPILING_EMULATOR
      ${CMAKE_COMMAND} -E env WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix WINEDEBUG=-all
        WINEDLLOVERRIDES=winemenubuilder.exe=d
      ${WINE_PROGRAM})
  endif()
endif()
