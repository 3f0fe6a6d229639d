# The Debian package of each architecture that the target names, made by
# cpack's DEB generator from the same installed files as the archive, with
# what Debian's policy adds to them: the changelog and the copyright file
# in the documentation folder, and the lintian overrides for what lintian
# reads wrongly in a static PIE.

if(NOT target_deb_architectures)
  return()
endif()
list(APPEND CPACK_GENERATOR DEB)
# The first architecture's package comes with the others' formats; each
# further one is the same files packed again under its own name.
list(GET target_deb_architectures 0 CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
set(further_architectures ${target_deb_architectures})
list(POP_FRONT further_architectures)
foreach(arch IN LISTS further_architectures)
  list(APPEND extra_packs "-G|DEB|-D|CPACK_DEBIAN_PACKAGE_ARCHITECTURE=${arch}")
endforeach()
set(CPACK_DEBIAN_PACKAGE_RELEASE ${CLASS_BANNER_PACKAGE_RELEASE})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# A static program needs nothing; a dynamic one needs what dpkg-shlibdeps
# finds (Debian: dpkg-dev).
if(NOT CLASS_BANNER_STATIC)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()

set(debian_dir ${PROJECT_BINARY_DIR}/debian)

changelog(--debian ${debian_dir}/changelog.Debian --package ${PROJECT_NAME})

# The machine-readable copyright file, made from LICENSE: its copyright
# line, and its text as the license's, a blank line written as " .".  The
# build appends the paragraphs of the code linked into the program
# (../notices/notices.cmake), and installs it in the Debian component.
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
set(CLASS_BANNER_NOTICES_COPYRIGHT_HEAD ${debian_dir}/copyright.head)
file(CONFIGURE OUTPUT ${CLASS_BANNER_NOTICES_COPYRIGHT_HEAD} CONTENT "\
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

# Installed only into the Debian package (see at-pack.cmake), never by
# cmake --install.
install(FILES ${debian_dir}/changelog.Debian.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT debian EXCLUDE_FROM_ALL)

# The overrides are those of the lintian that tests the package, which
# calls one it has no use for a finding of its own (unused-override).
find_program(LINTIAN_PROGRAM lintian)
set(lintian_data "")
if(LINTIAN_PROGRAM)
  cmake_path(GET LINTIAN_PROGRAM PARENT_PATH lintian_dir)
  cmake_path(APPEND lintian_dir .. share lintian OUTPUT_VARIABLE lintian_data)
endif()
file(READ ${CMAKE_CURRENT_LIST_DIR}/lintian-overrides lintian_overrides)
# leave_out_override(TAG): the package goes without the override of TAG,
# and its reason with it.
function(leave_out_override tag)
  string(REGEX REPLACE "\n\n(#[^\n]*\n)*${PROJECT_NAME}: ${tag}( [^\n]*)?\n"
    "\n" left_out "${lintian_overrides}")
  if(left_out STREQUAL lintian_overrides)
    message(FATAL_ERROR "lintian-overrides has no paragraph of its own for ${tag}")
  endif()
  set(lintian_overrides "${left_out}" PARENT_SCOPE)
endfunction()
# GCC's copyright file, in ours, gives the Free Software Foundation's
# Franklin Street address, 02110-1301: Debian 12's lintian gives it as the
# new address in its explanation of old-fsf-address-in-copyright-file and
# does not report it; Debian 13's reports it as old.  Without lintian, the
# package takes the override, as the releases' Debian 13 needs it.
set(fsf_tag ${lintian_data}/tags/o/old-fsf-address-in-copyright-file.tag)
if(lintian_data AND EXISTS ${fsf_tag})
  file(STRINGS ${fsf_tag} new_address REGEX "02110-1301")
  if(new_address)
    leave_out_override(old-fsf-address-in-copyright-file)
  endif()
endif()
# Only a changelog of one entry is an initial upload.
list(LENGTH changelog_versions changelog_entries)
if(changelog_entries GREATER 1)
  leave_out_override(initial-upload-closes-no-bugs)
endif()
file(CONFIGURE OUTPUT ${debian_dir}/lintian-overrides CONTENT "@lintian_overrides@" @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_LIST_DIR}/lintian-overrides)
install(FILES ${debian_dir}/lintian-overrides
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
  RENAME ${PROJECT_NAME} COMPONENT debian EXCLUDE_FROM_ALL)
# At pack time: Debian's own files go into the package (at-pack.cmake),
# and dpkg-deb writes the fields of the code linked into the program and
# packs the package again, reproducibly (normalize.cmake).
list(APPEND CPACK_CLASS_BANNER_AT_PACK ${CMAKE_CURRENT_LIST_DIR}/at-pack.cmake)
list(APPEND CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/normalize.cmake)
find_program(DPKG_DEB_PROGRAM dpkg-deb)
set(CPACK_CLASS_BANNER_DPKG_DEB "${DPKG_DEB_PROGRAM}")

if(NOT BUILD_TESTING)
  return()
endif()

# The files of the Debian package: the installed ones and Debian's own.
set(debian_files ${installed_files}
  ${CMAKE_INSTALL_DOCDIR}/changelog.Debian.gz ${CMAKE_INSTALL_DOCDIR}/copyright
  ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides/${PROJECT_NAME})
find_program(MAN_PROGRAM man)
find_program(UNSHARE_PROGRAM unshare)
find_program(MOUNT_PROGRAM mount)
# Their part of the notices test (../notices/notices.cmake).
list(TRANSFORM target_deb_architectures REPLACE "(.+)" "${PROJECT_NAME}_${package_version}_\\1.deb"
  OUTPUT_VARIABLE deb_files)
list(JOIN deb_files "|" deb_files)
list(APPEND notices_checks --check ${CMAKE_CURRENT_LIST_DIR}/check_notices.py "DEBS=${deb_files}"
  DPKG_DEB=${DPKG_DEB_PROGRAM} PROGRAM=usr/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:class-banner>)
# The package carries no override for a field that the releases' lintian
# knows: Debian 12's knows no Static-Built-Using (normalize.cmake) yet, and
# warns unknown-field, which only its test is told to leave out.
set(lintian_options "")
set(lintian_fields ${lintian_data}/data/fields/binary-fields)
if(lintian_data AND EXISTS ${lintian_fields})
  file(STRINGS ${lintian_fields} known REGEX "^Static-Built-Using$")
  if(NOT known)
    set(lintian_options --suppress-tags unknown-field)
  endif()
endif()
execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE host_deb_arch
  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
# Root of the whole machine maps every id onto itself; root in a user
# namespace (mmdebstrap --mode=unshare) maps a few.
set(uid_map "")
if(EXISTS /proc/self/uid_map)
  file(READ /proc/self/uid_map uid_map)
endif()
foreach(arch IN LISTS target_deb_architectures)
  set(deb_facts PACKAGE=${PROJECT_NAME} VERSION=${package_version} ARCH=${arch})
  set(deb_file ${packages_dir}/${PROJECT_NAME}_${package_version}_${arch}.deb)
  add_package_test(deb:${arch} deb/check-deb.cmake FILES ${debian_files}
    DEFINES ${deb_facts} DPKG_DEB=${DPKG_DEB_PROGRAM})
  list(APPEND tests_running_program deb:${arch})
  if(NOT DPKG_DEB_PROGRAM)
    missing_tool("dpkg-deb was not found" dpkg deb:${arch})
  endif()

  # Every finding of lintian, down to the pedantic and the experimental,
  # fails the test unless the package overrides it with its reason (or it
  # is left out above); so does an override that lintian has no use for.
  # lintian leaves caches of the ELF files it read in TMPDIR, so it gets a
  # TMPDIR of its own, removed after it.  That is not in the build tree:
  # lintian cannot unpack into a path with letters beyond ASCII.
  add_test(NAME lintian:${arch}
    COMMAND ${BASH_PROGRAM} -c [[tmp=$(mktemp -d) || exit; trap 'rm -rf "$tmp"' EXIT; TMPDIR=$tmp "$@"]]
      lintian ${LINTIAN_PROGRAM} --display-info --pedantic --display-experimental
      --fail-on error,warning,info,pedantic,experimental ${lintian_options} ${deb_file})
  set_tests_properties(lintian:${arch} PROPERTIES LABELS package)
  if(NOT LINTIAN_PROGRAM)
    missing_tool("lintian was not found" lintian lintian:${arch})
  elseif(NOT BASH_PROGRAM)
    missing_tool("bash was not found" bash lintian:${arch})
  endif()

  # Installed for real, in a throwaway copy of this very system: an overlay
  # of its root in a mount namespace of the test's own, gone when the test
  # ends, so that the machine's own dpkg database never changes.
  add_test(NAME deb-install:${arch}
    COMMAND ${BASH_PROGRAM} ${CMAKE_CURRENT_LIST_DIR}/in-throwaway-root.sh
      ${CMAKE_CURRENT_BINARY_DIR}/deb-install-${arch} ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}
      ${CMAKE_COMMAND} -D PACKAGES=${packages_dir} "-DFILES=${debian_files}"
        -D EXPECTED=${expected_output} -D BASH=${BASH_PROGRAM}
        -D PACKAGE=${PROJECT_NAME} -D VERSION=${package_version} -D ARCH=${arch}
        -P ${CMAKE_CURRENT_LIST_DIR}/check-deb-install.cmake)
  set_tests_properties(deb-install:${arch} PROPERTIES LABELS package)
  # dpkg installs only a package for this machine.
  if(CMAKE_CROSSCOMPILING OR NOT host_deb_arch STREQUAL arch)
    not_run("dpkg installs a package for ${arch} only on such a Debian system"
      deb-install:${arch})
  elseif(NOT uid STREQUAL "0")
    not_run("a throwaway root for dpkg is an overlay mount, which needs root"
      deb-install:${arch})
  elseif(uid_map AND NOT uid_map MATCHES "^ *0 +0 +4294967295")
    not_run("in a user namespace, an overlay of the system's root refuses dpkg's renames (EXDEV): the builds as root run it"
      deb-install:${arch})
  elseif(NOT MAN_PROGRAM)
    missing_tool("man was not found" man-db deb-install:${arch})
  elseif(NOT UNSHARE_PROGRAM OR NOT MOUNT_PROGRAM OR NOT BASH_PROGRAM)
    missing_tool("unshare, mount or bash was not found" "util-linux, mount, bash"
      deb-install:${arch})
  endif()
endforeach()
