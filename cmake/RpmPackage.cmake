# The RPM package, made by cpack's RPM generator (rpmbuild; Debian: rpm)
# from the same installed files as the archive.

set(CPACK_RPM_PACKAGE_ARCHITECTURE ${CLASS_BANNER_RPM_ARCH})
set(CPACK_RPM_PACKAGE_RELEASE ${CLASS_BANNER_PACKAGE_RELEASE})
set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
set(CPACK_RPM_PACKAGE_LICENSE ${CLASS_BANNER_LICENSE_SPDX})
set(CPACK_RPM_PACKAGE_GROUP "Applications/Text")
set(CPACK_RPM_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")

commit_date(date "%a %b %d %Y")
set(changelog ${PROJECT_BINARY_DIR}/rpm/changelog)
file(CONFIGURE OUTPUT ${changelog} CONTENT "\
* ${date} ${CPACK_PACKAGE_CONTACT} - ${PROJECT_VERSION}-${CLASS_BANNER_PACKAGE_RELEASE}
- ${CLASS_BANNER_CHANGES}
")
set(CPACK_RPM_CHANGELOG_FILE ${changelog})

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
# The package owns its documentation folder, and none of the system's.
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
  /usr/share/man /usr/share/man/man1)
