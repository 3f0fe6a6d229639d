# The Windows installer's part of the notices test
# (../notices/check-notices.cmake): its THIRD-PARTY-NOTICES.  Needs MSI and
# MSIEXTRACT.

set(msi "${PACKAGES}/${MSI}")
require_package("${msi}")
# msiextract names each file that it writes, relative to its directory;
# the build path is not globbed, since it may hold a pattern's characters.
execute_process(COMMAND "${MSIEXTRACT}" --directory "${WORK_DIR}/msi" "${msi}"
  OUTPUT_VARIABLE extracted COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCH "(^|\n)([^\n]*/)?THIRD-PARTY-NOTICES(\n|$)" msi_notices "${extracted}")
string(STRIP "${msi_notices}" msi_notices)
if(NOT msi_notices)
  set(msi_notices THIRD-PARTY-NOTICES)
endif()
check_notices("${MSI}" "${WORK_DIR}/msi/${msi_notices}")
