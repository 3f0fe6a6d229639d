# The Windows installer's part of the notices test
# (../notices/check-notices.cmake): its THIRD-PARTY-NOTICES.  Needs MSI and
# MSIEXTRACT.

set(msi "${PACKAGES}/${MSI}")
require_package("${msi}")
run("${MSIEXTRACT}" --directory "${WORK_DIR}/msi" "${msi}")
file(GLOB_RECURSE msi_notices "${WORK_DIR}/msi/*/THIRD-PARTY-NOTICES")
if(NOT msi_notices)
  set(msi_notices "${WORK_DIR}/msi/THIRD-PARTY-NOTICES")
endif()
check_notices("${MSI}" "${msi_notices}")
