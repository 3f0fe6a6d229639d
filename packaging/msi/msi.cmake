# The Windows installer, made by msitools through cpack's External
# generator (make-msi.cmake), and tried under wine before it is released:
# without the tools a release build stops at configuration, and any other
# build makes the zip alone.

if(NOT WIN32 OR NOT CMAKE_HOST_UNIX)
  return()
endif()
find_program(WIXL_PROGRAM wixl)
find_program(MSIBUILD_PROGRAM msibuild)
find_program(FAKETIME_PROGRAM faketime)
set(installer_tools_found FALSE)
if(WIXL_PROGRAM AND MSIBUILD_PROGRAM AND FAKETIME_PROGRAM)
  set(installer_tools_found TRUE)
  list(APPEND CPACK_GENERATOR External)
endif()
set(CPACK_EXTERNAL_REQUESTED_VERSIONS 1.0)
set(CPACK_EXTERNAL_ENABLE_STAGING TRUE)
set(CPACK_EXTERNAL_PACKAGE_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/make-msi.cmake)
set(CPACK_CLASS_BANNER_WIXL "${WIXL_PROGRAM}")
set(CPACK_CLASS_BANNER_MSIBUILD "${MSIBUILD_PROGRAM}")
set(CPACK_CLASS_BANNER_FAKETIME "${FAKETIME_PROGRAM}")
set(CPACK_CLASS_BANNER_BINDIR ${CMAKE_INSTALL_BINDIR})
set(CPACK_CLASS_BANNER_DOCDIR ${CMAKE_INSTALL_DOCDIR})
list(APPEND CPACK_CLASS_BANNER_AT_PACK ${CMAKE_CURRENT_LIST_DIR}/at-pack.cmake)

if(NOT BUILD_TESTING)
  return()
endif()
# Its part of the notices test (../notices/notices.cmake).
if(installer_tools_found)
  find_program(MSIEXTRACT_PROGRAM msiextract)
  list(APPEND notices_checks --check ${CMAKE_CURRENT_LIST_DIR}/check_notices.py
    MSI=${CLASS_BANNER_PACKAGE_FILE_NAME}.msi MSIEXTRACT=${MSIEXTRACT_PROGRAM})
endif()
# Tried under wine in a prefix of its own: install, PATH, upgrade and
# uninstall.
add_package_test(installer msi/check-installer.cmake DEFINES BANNER=${expected_output}
  BINDIR=${CMAKE_INSTALL_BINDIR} DOCDIR=${CMAKE_INSTALL_DOCDIR}
  PRODUCT=${PROJECT_NAME} PACKAGE=${CLASS_BANNER_PACKAGE_FILE_NAME} VERSION=${PROJECT_VERSION})
# The installer's wine server, if the test stopped before it could; the
# toolchain's command succeeds when there is none left to stop, as when the
# test stopped it itself.
if(CLASS_BANNER_TEST_EMULATOR_STOP)
  set(installer_work_dir ${CMAKE_CURRENT_BINARY_DIR}/installer)
  list(TRANSFORM CLASS_BANNER_TEST_EMULATOR_STOP REPLACE "^(WINEPREFIX|PREFIX)=.*"
    "\\1=${installer_work_dir}/wineprefix" OUTPUT_VARIABLE stop_command)
  list(TRANSFORM stop_command REPLACE "^SERVER_DIR=.*"
    "SERVER_DIR=${installer_work_dir}/wineserver")
  add_test(NAME installer-stop-emulator COMMAND ${stop_command})
  set_tests_properties(installer PROPERTIES FIXTURES_REQUIRED installer-emulator)
  set_tests_properties(installer-stop-emulator PROPERTIES
    FIXTURES_CLEANUP installer-emulator LABELS package)
endif()
# A new prefix takes wine ten seconds or so, each msiexec one or two.
# It stages the build tree's install, as cpack does, which writes the
# build tree's install record.
set_tests_properties(installer PROPERTIES TIMEOUT 600 RESOURCE_LOCK ${install_record_lock})
list(APPEND tests_running_program installer)
if(NOT installer_tools_found)
  missing_tool("wixl, msibuild or faketime was not found" "wixl, msitools, faketime" installer)
elseif(CMAKE_CROSSCOMPILING_EMULATOR
    AND NOT CMAKE_CROSSCOMPILING_EMULATOR MATCHES "(^|;)WINEPREFIX=")
  not_run("the emulator command names no WINEPREFIX, so the installer cannot be tried in a prefix of its own"
    installer)
endif()
