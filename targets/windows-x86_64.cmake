# Windows x86-64: a console program cross-built with MinGW-w64, proven under
# wine, with a zip and an installer (the installer's tools: wixl, msitools
# and faketime).

set(target_debian_packages g++-mingw-w64-x86-64 wine64 wixl msitools faketime)
set(target_deb_architectures "")
set(target_rpm_architecture "")

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(toolchain_prefix x86_64-w64-mingw32)
set(CLASS_BANNER_TEST_BINUTILS_PACKAGE binutils-mingw-w64-x86-64)
set(CLASS_BANNER_TEST_EMULATOR_PACKAGE wine64)
include(${CMAKE_CURRENT_LIST_DIR}/common/cross-compiler.cmake)

# Debian keeps the 64-bit loader out of PATH.  wine runs with all that it
# keeps in the build tree: its prefix, instead of ~/.wine, and its server's
# directory, instead of /tmp (see wine-server-dir.cmake; TMPDIR is unset
# because wine 10 aborts when it is set).  With its menu builder off, it
# writes no menu entries under ~/.config and ~/.local either.  It finds a
# program whose path is not ASCII only in a UTF-8 locale; the Windows C
# runtime never reads LC_ALL, so the program is no different for it.
# WINEDEBUG=-all keeps wine's own chatter out of the program's standard
# error.  Configure with -D CMAKE_CROSSCOMPILING_EMULATOR= to build without
# running anything.
if(NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(WINE_PROGRAM NAMES wine64 wine PATHS /usr/lib/wine)
  find_program(WINESERVER_PROGRAM NAMES wineserver64 wineserver PATHS /usr/lib/wine)
  if(WINE_PROGRAM AND WINESERVER_PROGRAM)
    set(wine_prefix ${CMAKE_BINARY_DIR}/wineprefix)
    set(wine_server_dir ${CMAKE_BINARY_DIR}/wineserver)
    set(wine_environment ${CMAKE_COMMAND} -E env --unset=TMPDIR
      WINEPREFIX=${wine_prefix} LC_ALL=C.UTF-8
      WINEDEBUG=-all WINEDLLOVERRIDES=winemenubuilder.exe=d)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${wine_environment} ${WINE_PROGRAM})
    set(wine_server_dir_script
      -D PREFIX=${wine_prefix} -D SERVER_DIR=${wine_server_dir} -D WINESERVER=${WINESERVER_PROGRAM}
      -D WINE=${WINE_PROGRAM}
      -P ${CMAKE_CURRENT_LIST_DIR}/common/wine-server-dir.cmake)
    # Before wine first starts: where its server is to keep its directory.
    set(CLASS_BANNER_TEST_EMULATOR_PREPARE ${CMAKE_COMMAND} -D MODE=prepare ${wine_server_dir_script})
    # Wine finishes setting up a new prefix in the background, after the
    # first program has ended; the tests wait for that before they start.
    set(CLASS_BANNER_TEST_EMULATOR_SETTLE ${wine_environment} ${WINESERVER_PROGRAM} --wait)
    # Then one server serves every test, and stays until the last has
    # ended: a wine that starts while the server of the one before is still
    # on its way out may lose its connection to it.  Starting and stopping
    # it succeed when it already runs, or is already gone, so that
    # ctest --repeat can run them again.
    set(CLASS_BANNER_TEST_EMULATOR_PERSIST
      ${wine_environment} ${CMAKE_COMMAND} -D MODE=persist ${wine_server_dir_script})
    set(CLASS_BANNER_TEST_EMULATOR_STOP
      ${wine_environment} ${CMAKE_COMMAND} -D MODE=stop ${wine_server_dir_script})
    # And check that its server did keep its directory in the build tree.
    set(CLASS_BANNER_TEST_EMULATOR_CHECK ${CMAKE_COMMAND} -D MODE=check ${wine_server_dir_script})
  endif()
endif()
