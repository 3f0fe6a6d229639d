# The Debian package, made by cpack's DEB generator from the same installed
# files as the archive, with what Debian's policy adds to them: the
# changelog and the copyright file in the documentation folder, and the
# lintian overrides for what lintian reads wrongly in a static PIE.

set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${CLASS_BANNER_DEB_ARCH})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${CLASS_BANNER_PACKAGE_RELEASE})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# A static program needs nothing; a dynamic one needs what dpkg-shlibdeps
# finds (Debian: dpkg-dev).
if(NOT CLASS_BANNER_STATIC)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()

set(debian_dir ${PROJECT_BINARY_DIR}/debian)
set(debian_version ${PROJECT_VERSION}-${CLASS_BANNER_PACKAGE_RELEASE})

commit_date(date "%a, %d %b %Y %H:%M:%S +0000")
file(CONFIGURE OUTPUT ${debian_dir}/changelog.Debian CONTENT "\
${PROJECT_NAME} (${debian_version}) unstable; urgency=medium

  * ${CLASS_BANNER_CHANGES}

 -- ${CPACK_PACKAGE_CONTACT}  ${date}
")

# The machine-readable copyright file, made from LICENSE: its copyright
# line, and its text as the license's, a blank line written as " .".
file(STRINGS ${CPACK_RESOURCE_FILE_LICENSE} license_lines)
set(copyright "")
set(license_text "")
foreach(line IN LISTS license_lines)
  if(line MATCHES "^Copyright \\(c\\) (.*)$")
    set(copyright "${CMAKE_MATCH_1}")
  elseif(copyright)
    if(line STREQUAL "")
      string(APPEND license_text "\n .")
    else()
      string(APPEND license_text "\n ${line}")
    endif()
  endif()
endforeach()
string(REGEX REPLACE "^\n \\." "" license_text "${license_text}")
file(CONFIGURE OUTPUT ${debian_dir}/copyright CONTENT "\
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${PROJECT_NAME}
Upstream-Contact: ${CPACK_PACKAGE_CONTACT}

Files: *
Copyright: ${copyright}
License: ${CLASS_BANNER_LICENSE_DEBIAN}${license_text}
")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CPACK_RESOURCE_FILE_LICENSE})

find_program(GZIP_PROGRAM gzip)
add_custom_command(OUTPUT ${debian_dir}/changelog.Debian.gz
  COMMAND ${GZIP_PROGRAM} -9 -n -k -f ${debian_dir}/changelog.Debian
  DEPENDS ${debian_dir}/changelog.Debian
  COMMENT "Compressing the Debian changelog"
  VERBATIM)
add_custom_target(debian-changelog ALL DEPENDS ${debian_dir}/changelog.Debian.gz)

# Installed only into the Debian package (see CPackProject.cmake), never by
# cmake --install.
install(FILES ${debian_dir}/changelog.Debian.gz ${debian_dir}/copyright
  DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/lintian-overrides
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
  RENAME ${PROJECT_NAME} COMPONENT debian EXCLUDE_FROM_ALL)
set(CPACK_CLASS_BANNER_BINARY_DIR ${PROJECT_BINARY_DIR})
