# The archive: a .tar.gz, or for Windows a .zip, of the installed files
# under one folder named like the archive.  CPack 3.25 stores the builder's
# uid, gid and user name, the umask's modes and, in a zip, local time, and
# cannot be told otherwise; so normalize.cmake makes it again before cpack
# checksums it.

if(WIN32)
  list(APPEND CPACK_GENERATOR ZIP)
  find_program(STRIP_NONDETERMINISM_PROGRAM strip-nondeterminism)
  set(CPACK_CLASS_BANNER_STRIP_NONDETERMINISM "${STRIP_NONDETERMINISM_PROGRAM}")
else()
  list(APPEND CPACK_GENERATOR TGZ)
  find_program(TAR_PROGRAM NAMES gtar tar)
  set(CPACK_CLASS_BANNER_TAR "${TAR_PROGRAM}")
endif()
list(APPEND CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/normalize.cmake)

if(BUILD_TESTING)
  add_package_test(package-contents archive/check-package-contents.cmake
    DEFINES LINK=${link_kind} C_LIBRARY=${c_library})
  # Its part of the notices test (../notices/notices.cmake).
  if(WIN32)
    set(archive_file ${CLASS_BANNER_PACKAGE_FILE_NAME}.zip)
  else()
    set(archive_file ${CLASS_BANNER_PACKAGE_FILE_NAME}.tar.gz)
  endif()
  list(APPEND notices_checks --check ${CMAKE_CURRENT_LIST_DIR}/check_notices.py ARCHIVE=${archive_file})
endif()
