# The RPM package, where the target names an RPM architecture, made by
# cpack's RPM generator (rpmbuild; Debian: rpm) from the same installed
# files as the archive.

if(NOT target_rpm_architecture)
  return()
endif()
find_program(RPMBUILD_PROGRAM rpmbuild)
if(NOT RPMBUILD_PROGRAM)
  no_package("RPM package" rpmbuild rpm)
  return()
endif()
list(APPEND CPACK_GENERATOR RPM)
set(CPACK_RPM_PACKAGE_ARCHITECTURE ${target_rpm_architecture})
set(CPACK_RPM_PACKAGE_RELEASE ${CLASS_BANNER_PACKAGE_RELEASE})
set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
set(CPACK_RPM_PACKAGE_LICENSE ${CLASS_BANNER_LICENSE_SPDX})
set(CPACK_RPM_PACKAGE_GROUP "Applications/Text")
set(CPACK_RPM_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")

changelog(--rpm ${PROJECT_BINARY_DIR}/rpm/changelog)
set(CPACK_RPM_CHANGELOG_FILE ${PROJECT_BINARY_DIR}/rpm/changelog)

# rpmbuild stamps a package with the build host and the time, and its files
# with their times on disk; these make it stamp the commit's time and a
# fixed name instead, and leave out the build-id links that would name the
# program's build id in the file list.  cpack has already stripped the
# program with the target's strip: rpmbuild's own strip is the host's, which
# cannot read a foreign program, so it is turned off.
string(JOIN "\n" CPACK_RPM_SPEC_MORE_DEFINE
  "%define _buildhost reproducible"
  "%define use_source_date_epoch_as_buildtime 1"
  "%define clamp_mtime_to_source_date_epoch 1"
  "%define _build_id_links none"
  "%define __strip /bin/true"
  "%define packager ${CPACK_PACKAGE_CONTACT}"
  "%define _dbpath %_topdir/rpmdb")
# The license files are the package's licenses: the program's own, and the
# notices of the code linked into it (../notices/notices.cmake).
set(CPACK_RPM_USER_FILELIST
  "%license /usr/${CMAKE_INSTALL_DOCDIR}/LICENSE"
  "%license /usr/${CMAKE_INSTALL_DOCDIR}/THIRD-PARTY-NOTICES")
# A static program needs nothing of the system, and rpmbuild's generator
# would have it need the C library's program interpreter all the same.
# The files go where the package puts them, and nowhere else.
if(CLASS_BANNER_STATIC)
  set(CPACK_RPM_PACKAGE_AUTOREQ no)
endif()
set(CPACK_PACKAGE_RELOCATABLE FALSE)
# The package owns its documentation folder, and none of the system's.
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
  /usr/share/man /usr/share/man/man1)
# At pack time: the Provides of the code linked into the program.
list(APPEND CPACK_CLASS_BANNER_AT_PACK ${CMAKE_CURRENT_LIST_DIR}/at-pack.cmake)

if(NOT BUILD_TESTING)
  return()
endif()

find_program(RPM_PROGRAM rpm)
find_program(RPMLINT_PROGRAM rpmlint)
set(rpm_file ${PROJECT_NAME}-${package_version}.${target_rpm_architecture}.rpm)
add_package_test(rpm rpm/check-rpm.cmake DEFINES PACKAGE=${PROJECT_NAME}
  VERSION=${package_version} ARCH=${target_rpm_architecture} LICENSE=${CLASS_BANNER_LICENSE_SPDX}
  "SUMMARY=${PROJECT_DESCRIPTION}" STATIC=${CLASS_BANNER_STATIC} RPM=${RPM_PROGRAM})
add_package_test(rpmlint rpm/check-rpmlint.cmake DEFINES RPMLINT=${RPMLINT_PROGRAM}
  RPM_FILE=${packages_dir}/${rpm_file})
list(APPEND tests_running_program rpm)
# Its part of the notices test (../notices/notices.cmake).
list(APPEND notices_checks --check ${CMAKE_CURRENT_LIST_DIR}/check_notices.py RPM_FILE=${rpm_file}
  RPM=${RPM_PROGRAM})
if(NOT RPM_PROGRAM)
  missing_tool("rpm was not found" rpm rpm)
endif()
if(NOT RPMLINT_PROGRAM)
  missing_tool("rpmlint was not found" rpmlint rpmlint)
endif()
# rpm --root changes its root directory to install.
if(RPM_PROGRAM)
  needs_root_or_user_namespace(rpm rpm)
endif()
