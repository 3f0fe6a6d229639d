# rpmlint finds no error in the RPM package but the two that it has by
# design (see BUILDING.md): a static program, and no signature.  Its
# warnings are left to the reader: they judge the package by one
# distribution's policy or another.
#
# cmake -D RPMLINT=... -D RPM_FILE=... -D WORK_DIR=... -P check-rpmlint.cmake

cmake_minimum_required(VERSION 3.25)

set(by_design statically-linked-binary no-signature)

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
string(REGEX MATCHALL "[^\n]*: E: [^\n]*" errors "${report}")
set(unexpected "")
foreach(error IN LISTS errors)
  if(NOT error MATCHES ": E: ([^ ]+)" OR NOT CMAKE_MATCH_1 IN_LIST by_design)
    list(APPEND unexpected "${error}")
  endif()
endforeach()
if(unexpected)
  list(JOIN unexpected "\n" unexpected)
  message(FATAL_ERROR "rpmlint finds these errors:\n${unexpected}")
endif()
if(NOT report MATCHES "1 packages and 0 specfiles checked")
  message(FATAL_ERROR "rpmlint did not check ${RPM_FILE} (status ${status})")
endif()
message("PASS: rpmlint finds no error but those by design: ${by_design}")
