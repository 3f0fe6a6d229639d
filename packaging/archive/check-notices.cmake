# The archive's part of the notices test (../notices/check-notices.cmake):
# its THIRD-PARTY-NOTICES.  Needs ARCHIVE, the archive's file name.

set(archive "${PACKAGES}/${ARCHIVE}")
require_package("${archive}")
file(ARCHIVE_EXTRACT INPUT "${archive}" DESTINATION "${WORK_DIR}/archive")
string(REGEX REPLACE "\\.(tar\\.gz|zip)$" "" top "${ARCHIVE}")
check_notices("${ARCHIVE}" "${WORK_DIR}/archive/${top}/${DOCDIR}/THIRD-PARTY-NOTICES")
