# Read by cpack for the External generator (see cpack-project.cmake).  It
# copies out a .json that describes the build, build folder and all,
# beside whatever it is told was built.  That stays in the build tree;
# make-msi.cmake puts the installer and its checksum file where the
# packages go.  Only the archives are normalized.
if(CPACK_GENERATOR STREQUAL "External")
  set(CPACK_CLASS_BANNER_INSTALLER_DIR "${CPACK_OUTPUT_FILE_PREFIX}")
  set(CPACK_OUTPUT_FILE_PREFIX "${CPACK_PACKAGE_DIRECTORY}/_CPack_Packages")
  unset(CPACK_PACKAGE_CHECKSUM)
  unset(CPACK_POST_BUILD_SCRIPTS)
endif()
