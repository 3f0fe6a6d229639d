# rpmlint finds nothing in the RPM package, error or warning, but what
# BUILDING.md's table explains: the program is static and unsigned by
# design; the package has no URL while the project has no home page; its
# manual page is compressed with gzip, not bzip2, rpmlint's own default;
# Debian's rpmlint (2.4, 2.7) knows no license name at all; and rpmlint
# 2.4 looks for a manual page by its section, not its name.
#
# cmake -D RPMLINT=... -D RPM_FILE=... -D WORK_DIR=... -P check-rpmlint.cmake

cmake_minimum_required(VERSION 3.25)

set(by_design statically-linked-binary no-signature no-url-tag manpage-not-compressed
  invalid-license invalid-license-exception no-manual-page-for-binary)

# rpmlint opens rpm's database, which Debian's rpm keeps in the home folder,
# and its spelling checker writes its word lists there: both go in the
# build tree instead.
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}/home")
# rpmlint reads the package's path as a pattern: it is given from its own
# folder, by its name alone.
cmake_path(GET RPM_FILE PARENT_PATH rpm_dir)
cmake_path(GET RPM_FILE FILENAME rpm_name)
execute_process(COMMAND "${CMAKE_COMMAND}" -E env "HOME=${WORK_DIR}/home"
    "${CMAKE_COMMAND}" -E chdir "${rpm_dir}" "${RPMLINT}" "./${rpm_name}"
  OUTPUT_VARIABLE report ERROR_VARIABLE report RESULT_VARIABLE status)
message("${report}")
string(REGEX MATCHALL "[^\n]*: [EW]: [^\n]*" findings "${report}")
set(unexpected "")
foreach(finding IN LISTS findings)
  if(NOT finding MATCHES ": [EW]: ([^ ]+)" OR NOT CMAKE_MATCH_1 IN_LIST by_design)
    list(APPEND unexpected "${finding}")
  endif()
endforeach()
if(unexpected)
  list(JOIN unexpected "\n" unexpected)
  message(FATAL_ERROR "rpmlint finds these errors and warnings:\n${unexpected}")
endif()
if(NOT report MATCHES "1 packages and 0 specfiles checked")
  message(FATAL_ERROR "rpmlint did not check ${RPM_FILE} (status ${status})")
endif()
list(JOIN by_design ", " by_design)
message("PASS: rpmlint finds nothing but what is there by design: ${by_design}")
