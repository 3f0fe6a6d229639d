# The RPM package's part of the notices test
# (../notices/check-notices.cmake): it provides bundled(<name>) =
# <version>, upstream's, for each source whose code is in the program (written
# by at-pack.cmake), lists LICENSE and THIRD-PARTY-NOTICES as its license
# files, and carries THIRD-PARTY-NOTICES; its License names every license
# that the notices found for the code in the program, and the notices' list
# of components is the one that the map shows here.  Needs RPM_FILE and RPM.

set(rpm "${PACKAGES}/${RPM_FILE}")
require_package("${rpm}")
# rpm reads a package's path as a pattern: it is given from its own folder.
# Debian's rpm keeps a database in the home folder unless told where: in
# the test's own folder.
set(rpm_query ${dpkg_c_locale} "${CMAKE_COMMAND}" -E chdir "${PACKAGES}"
  "${RPM}" --dbpath "${WORK_DIR}/rpmdb" --query --package "./${RPM_FILE}")
execute_process(COMMAND ${rpm_query} --provides
  OUTPUT_VARIABLE provides COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCHALL "bundled\\([^\n]*" provides "${provides}")
set(expected_provides "")
foreach(source IN LISTS sources)
  list(APPEND expected_provides "bundled(${name_${source}}) = ${upstream_${source}}")
endforeach()
check_same_set("${RPM_FILE} provides" provides ${expected_provides})

notices_components("${NOTICES_DIR}" found)
check_same_set("the notices' components are" found ${sources})
execute_process(COMMAND ${rpm_query} --queryformat=%{LICENSE}
  OUTPUT_VARIABLE license COMMAND_ERROR_IS_FATAL ANY)
check_component_licenses("${RPM_FILE}: the License" found spdx "${license}")
message(STATUS "${RPM_FILE}: License: ${license}")

execute_process(COMMAND ${rpm_query} --licensefiles
  OUTPUT_VARIABLE licenses COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCHALL "[^\n]+" licenses "${licenses}")
check_same_set("${RPM_FILE} has as license files" licenses
  /usr/${DOCDIR}/LICENSE /usr/${DOCDIR}/THIRD-PARTY-NOTICES)

# rpm2cpio writes the payload as a cpio archive, which CMake unpacks.
execute_process(COMMAND rpm2cpio "${rpm}" OUTPUT_FILE "${WORK_DIR}/rpm.cpio"
  COMMAND_ERROR_IS_FATAL ANY)
file(ARCHIVE_EXTRACT INPUT "${WORK_DIR}/rpm.cpio" DESTINATION "${WORK_DIR}/rpm")
check_notices("${RPM_FILE}" "${WORK_DIR}/rpm/usr/${DOCDIR}/THIRD-PARTY-NOTICES")
