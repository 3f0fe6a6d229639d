# The source archive is the commit: exactly its tracked files, refused
# while the work tree differs from it, with the commit's time written into
# cmake/commit-time.txt, made by `git archive` (make-source-archive.cmake)
# in the build tree and published into the dist directory, by the
# release-source workflow.

# Its licenses: the program's, and that of SPDX's schema of the bill of
# materials, which it holds for its test (release/spdx/README.md).  The
# schemas of winget's and Scoop's manifests, which publish checks its
# manifests with, are under MIT (release/winget/, release/scoop/).
set(schema_license CC-BY-3.0)
set(CLASS_BANNER_SOURCE_LICENSE_SPDX "${CLASS_BANNER_LICENSE_SPDX} AND ${schema_license}")
set(CLASS_BANNER_SOURCE_LICENSE_COMMENT
  "release/spdx/spdx-schema.json is SPDX's JSON schema of SPDX 2.3, under ${schema_license}; release/winget/ and release/scoop/ hold winget's and Scoop's JSON schemas, under MIT.")

add_custom_target(source-archive
  COMMAND ${CMAKE_COMMAND}
    -D GIT=${GIT_EXECUTABLE}
    -D SOURCE_DIR=${PROJECT_SOURCE_DIR}
    -D PROJECT=${PROJECT_NAME}
    -D VERSION=${PROJECT_VERSION}
    -D WORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/source-archive
    -D DIST_DIR=${CLASS_BANNER_DIST_DIR}
    -D PYTHON=${CLASS_BANNER_PYTHON}
    -P ${CMAKE_CURRENT_LIST_DIR}/make-source-archive.cmake
  COMMENT "Making the source archive from the last commit"
  VERBATIM)

if(BUILD_TESTING)
  add_package_test(source-archive source/check-source-archive.cmake DEFINES PYTHON=${CLASS_BANNER_PYTHON})
  if(NOT CLASS_BANNER_GIT_CHECKOUT)
    not_run("the source archive is made from a git checkout, and git cannot read one here"
      source-archive)
  endif()
endif()
