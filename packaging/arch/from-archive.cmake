# Run by cpack after it has packed (see arch.cmake), after the archive's
# normalize.cmake: makepkg builds the Arch Linux package from the archive,
# as it will be published, into the folder where the packages go, with
# its checksum file (make-package.cmake).  The PKGBUILD, filled in, stays
# in the build tree (arch/PKGBUILD), where the test and an AUR packager
# find it.

include(${CMAKE_CURRENT_LIST_DIR}/make-package.cmake)
# Its licenses: the program's own, and each of the code linked into it,
# from what the notices found (../notices/components.cmake), as Arch
# names licenses, by SPDX.
include("${CPACK_CLASS_BANNER_NOTICES_COMPONENTS}")
notices_components("${CPACK_CLASS_BANNER_NOTICES_DIR}" linked)
set(licenses ${CPACK_CLASS_BANNER_LICENSE_SPDX})
foreach(source IN LISTS linked)
  string(REPLACE " AND " ";" component_licenses "${linked_spdx_${source}}")
  list(APPEND licenses ${component_licenses})
endforeach()
list(REMOVE_DUPLICATES licenses)

set(pkgbuild "${CPACK_CLASS_BANNER_BINARY_DIR}/arch/PKGBUILD")
foreach(archive IN LISTS CPACK_PACKAGE_FILES)
  if(NOT archive MATCHES "\\.tar\\.gz$")
    continue()
  endif()
  fill_arch_pkgbuild(NAME ${CPACK_PACKAGE_NAME} ARCHIVE "${archive}" PKGBUILD "${pkgbuild}"
    VERSION ${CPACK_PACKAGE_VERSION} RELEASE ${CPACK_CLASS_BANNER_ARCH_RELEASE}
    ARCHITECTURE ${CPACK_CLASS_BANNER_ARCH_ARCHITECTURE}
    SUMMARY "${CPACK_PACKAGE_DESCRIPTION_SUMMARY}" LICENSES ${licenses})
  build_arch_package(PKGBUILD "${pkgbuild}" ARCHIVE "${archive}"
    OUTPUT_DIR "${CPACK_OUTPUT_FILE_PREFIX}" FILE_NAME ${CPACK_CLASS_BANNER_ARCH_FILE}
    ARCHITECTURE ${CPACK_CLASS_BANNER_ARCH_ARCHITECTURE}
    EPOCH ${CPACK_CLASS_BANNER_SOURCE_DATE_EPOCH} PACKAGER "${CPACK_PACKAGE_CONTACT}")
  message(STATUS "- package: ${CPACK_OUTPUT_FILE_PREFIX}/${CPACK_CLASS_BANNER_ARCH_FILE} and its checksum file")
endforeach()
