# Read by cpack for the DEB generator (see cpack-project.cmake): the
# Debian package also carries what Debian's policy asks of every package,
# installed apart from the rest (see deb.cmake).
if(CPACK_GENERATOR STREQUAL "DEB")
  list(APPEND CPACK_INSTALL_CMAKE_PROJECTS
    ${CPACK_CLASS_BANNER_BINARY_DIR} ${CPACK_PACKAGE_NAME} debian /)
endif()
