# The Arch Linux package, where the target names a pacman architecture:
# makepkg (Debian: makepkg, with libarchive-tools and zstd) builds it,
# once cpack has packed the archive, from that very archive, by the
# PKGBUILD kept here (from-archive.cmake, make-package.cmake); pacman
# (Debian: pacman-package-manager) installs it in the test.

if(NOT target_arch_architecture)
  return()
endif()
find_program(MAKEPKG_PROGRAM makepkg)
find_program(BSDTAR_PROGRAM bsdtar)
find_program(ZSTD_PROGRAM zstd)
if(NOT MAKEPKG_PROGRAM OR NOT BSDTAR_PROGRAM OR NOT ZSTD_PROGRAM)
  no_package("Arch Linux package" "makepkg, bsdtar or zstd" "makepkg, libarchive-tools, zstd")
  return()
endif()
set(CPACK_CLASS_BANNER_ARCH_ARCHITECTURE ${target_arch_architecture})
set(CPACK_CLASS_BANNER_ARCH_RELEASE ${CLASS_BANNER_PACKAGE_RELEASE})
set(CPACK_CLASS_BANNER_LICENSE_SPDX ${CLASS_BANNER_LICENSE_SPDX})
# As makepkg names it.
set(arch_file ${PROJECT_NAME}-${package_version}-${target_arch_architecture}.pkg.tar.zst)
set(CPACK_CLASS_BANNER_ARCH_FILE ${arch_file})
list(APPEND CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/from-archive.cmake)

if(NOT BUILD_TESTING)
  return()
endif()

find_program(PACMAN_PROGRAM pacman)
add_package_test(arch arch/check-arch.cmake DEFINES PACKAGE=${PROJECT_NAME}
  VERSION=${PROJECT_VERSION} RELEASE=${CLASS_BANNER_PACKAGE_RELEASE} ARCH=${target_arch_architecture}
  ARCH_FILE=${arch_file} ARCHIVE=${CLASS_BANNER_PACKAGE_FILE_NAME}.tar.gz
  "PACKAGER=${CPACK_PACKAGE_CONTACT}" "SUMMARY=${PROJECT_DESCRIPTION}"
  PKGBUILD=${PROJECT_BINARY_DIR}/arch/PKGBUILD PACMAN=${PACMAN_PROGRAM})
list(APPEND tests_running_program arch)
# Its part of the notices test (../notices/notices.cmake).
list(APPEND notices_checks --check ${CMAKE_CURRENT_LIST_DIR}/check_notices.py ARCH_FILE=${arch_file}
  ZSTD=${ZSTD_PROGRAM})
if(NOT PACMAN_PROGRAM)
  missing_tool("pacman was not found" pacman-package-manager arch)
endif()
# pacman installs as root alone, in a scratch root.
if(PACMAN_PROGRAM)
  needs_root_or_user_namespace(pacman arch)
endif()
