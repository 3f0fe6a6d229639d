# The Arch Linux package's part of the notices test
# (../notices/check-notices.cmake): it carries THIRD-PARTY-NOTICES, and
# its license fields name every license that the notices found for the
# code in the program (written by from-archive.cmake).  Needs ARCH_FILE.

set(arch "${PACKAGES}/${ARCH_FILE}")
require_package("${arch}")
file(ARCHIVE_EXTRACT INPUT "${arch}" DESTINATION "${WORK_DIR}/arch")
check_notices("${ARCH_FILE}" "${WORK_DIR}/arch/usr/${DOCDIR}/THIRD-PARTY-NOTICES")
file(STRINGS "${WORK_DIR}/arch/.PKGINFO" licenses REGEX "^license = ")
list(TRANSFORM licenses REPLACE "^license = " "")
list(JOIN licenses " AND " licenses)
notices_components("${NOTICES_DIR}" found)
check_component_licenses("${ARCH_FILE}: the licenses" found spdx "${licenses}")
message(STATUS "${ARCH_FILE}: licenses: ${licenses}")
