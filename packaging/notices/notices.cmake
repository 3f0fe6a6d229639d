# The notices of the code linked into the program.  A release's program is
# static, so it carries code of the toolchain's libraries: the C library
# and the compiler's runtime.  Every package carries their notices beside
# LICENSE, in THIRD-PARTY-NOTICES, which release/notices writes at every
# build from the linker's map.  Nothing here names a library.
#
# Each format writes its own fields from the components found
# (components.cmake, read at pack time through
# CPACK_CLASS_BANNER_NOTICES_DIR).  Included after the formats:
#   - a format that wants a copyright file with the bundled code's DEP-5
#     paragraphs appended sets CLASS_BANNER_NOTICES_COPYRIGHT_HEAD to its
#     own first; it is installed in the Debian component;
#   - a format whose packages the `notices` test unpacks adds its part of
#     the test to notices_checks: "--check", its check_notices.py, which
#     check-notices loads, and the facts NAME=VALUE that it needs.

if(CMAKE_CXX_COMPILER_FRONTEND_VARIANT STREQUAL "MSVC")
  message(FATAL_ERROR "The packages' third-party notices are found in the GNU linker's map "
    "of the program, and ${CMAKE_CXX_COMPILER} does not write one: make the packages "
    "with GCC or MinGW-w64 (see BUILDING.md), or configure with "
    "-D CLASS_BANNER_PACKAGES=OFF.")
endif()
# release/notices reads the copyright files with python3-debian.
execute_process(COMMAND ${CLASS_BANNER_PYTHON} -B -c "import debian.copyright"
  RESULT_VARIABLE failed OUTPUT_QUIET ERROR_QUIET)
if(failed)
  message(FATAL_ERROR "${CLASS_BANNER_PYTHON} cannot import debian.copyright: the packages' "
    "third-party notices are read from Debian's copyright files with it. Install "
    "python3-debian (see BUILDING.md), or configure with -D CLASS_BANNER_PACKAGES=OFF.")
endif()
find_program(DPKG_QUERY_PROGRAM dpkg-query)
if(NOT DPKG_QUERY_PROGRAM)
  message(FATAL_ERROR "dpkg-query was not found: the packages' third-party notices are "
    "the copyright files of the Debian packages that provided what the program links, "
    "so packages are made on Debian or Ubuntu (see BUILDING.md). Configure with "
    "-D CLASS_BANNER_PACKAGES=OFF to build without them.")
endif()

set(notices_dir ${PROJECT_BINARY_DIR}/notices)
set(notices_map ${notices_dir}/class-banner.map)
file(MAKE_DIRECTORY ${notices_dir})
# The map names what the linker took, and changes nothing in the program.
# ld writes its headings in the builder's language, and release/notices
# reads them: the link runs in C.UTF-8 with LANGUAGE unset, whoever builds,
# after any launcher the builder gave.  ld puts the program's name in place
# of a '%' in the map's, so the map is named relative to the directory the
# link runs in (the build tree's top with Ninja, the target's directory
# with Makefiles), where no path that someone chose can bring one.
get_target_property(link_launcher class-banner CXX_LINKER_LAUNCHER)
if(NOT link_launcher)
  set(link_launcher "")
endif()
set_property(TARGET class-banner PROPERTY CXX_LINKER_LAUNCHER
  ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 --unset=LANGUAGE ${link_launcher})
if(CMAKE_GENERATOR MATCHES "Ninja")
  set(link_dir ${CMAKE_BINARY_DIR})
else()
  get_target_property(link_dir class-banner BINARY_DIR)
endif()
cmake_path(RELATIVE_PATH notices_map BASE_DIRECTORY ${link_dir} OUTPUT_VARIABLE link_map)
target_link_options(class-banner PRIVATE LINKER:-Map=${link_map})

install(FILES ${notices_dir}/THIRD-PARTY-NOTICES DESTINATION ${CMAKE_INSTALL_DOCDIR})
set(notices_written THIRD-PARTY-NOTICES copyright-paragraphs components components.cmake)
set(notices_head "")
if(CLASS_BANNER_NOTICES_COPYRIGHT_HEAD)
  set(notices_head --copyright-head ${CLASS_BANNER_NOTICES_COPYRIGHT_HEAD})
  list(APPEND notices_written copyright)
  install(FILES ${notices_dir}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR}
    COMPONENT debian EXCLUDE_FROM_ALL)
endif()
list(TRANSFORM notices_written PREPEND ${notices_dir}/ OUTPUT_VARIABLE notices_outputs)
# Run on every build, not only when the program is linked again: a
# copyright file that has gone missing since stops the next build too.
add_custom_target(third-party-notices ALL
  COMMAND ${CLASS_BANNER_PYTHON} -B ${PROJECT_SOURCE_DIR}/release/notices --map ${notices_map}
    --build-dir ${PROJECT_BINARY_DIR} --output-dir ${notices_dir}
    --program usr/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:class-banner> ${notices_head}
  BYPRODUCTS ${notices_outputs}
  COMMENT "Finding the third-party code linked into the program, and its notices"
  VERBATIM)
add_dependencies(third-party-notices class-banner)

# At pack time, each format's own fields (components.cmake).
set(CPACK_CLASS_BANNER_NOTICES_DIR ${notices_dir})
set(CPACK_CLASS_BANNER_NOTICES_COMPONENTS ${CMAKE_CURRENT_LIST_DIR}/components.cmake)

if(NOT BUILD_TESTING)
  return()
endif()

# Every package carries the notice of every library in its program: the
# test reads the map, and each format's part (notices_checks) unpacks the
# format's packages and checks them.
add_test(NAME notices
  COMMAND ${CLASS_BANNER_PYTHON} -B ${CMAKE_CURRENT_LIST_DIR}/check-notices --map ${notices_map}
    --build-dir ${PROJECT_BINARY_DIR} --source-dir ${PROJECT_SOURCE_DIR} --notices-dir ${notices_dir}
    --packages ${packages_dir} --docdir ${CMAKE_INSTALL_DOCDIR}
    --work-dir ${CMAKE_CURRENT_BINARY_DIR}/notices ${notices_checks})
set_tests_properties(notices PROPERTIES LABELS package)

if(CLASS_BANNER_TEST_SHARED)
  # The notices do not depend on the builder's language (see the script).
  add_test(NAME notices-locale
    COMMAND ${CMAKE_COMMAND} -D SOURCE_DIR=${PROJECT_SOURCE_DIR}
      -D WORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/notices-locale -D NOTICES_DIR=${notices_dir}
      "-DOUTPUTS=${notices_written}" -D GENERATOR=${CMAKE_GENERATOR} -D CONFIG=$<CONFIG>
      "-DTOOLCHAIN=${CMAKE_TOOLCHAIN_FILE}" -D LINKER=${CMAKE_LINKER}
      -D STATIC=${CLASS_BANNER_STATIC} -D SANITIZE=${CLASS_BANNER_SANITIZE}
      -P ${CMAKE_CURRENT_LIST_DIR}/check-notices-locale.cmake)
  set_tests_properties(notices-locale PROPERTIES LABELS package)
endif()
