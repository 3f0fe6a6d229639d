# The source archive is the commit: exactly its tracked files, whatever
# else lies in the work tree, with the commit's time written into
# cmake/commit-time.txt, made by `git archive` (make-source-archive.cmake)
# straight into the dist directory, by the release-source workflow.

add_custom_target(source-archive
  COMMAND ${CMAKE_COMMAND}
    -D GIT=${GIT_EXECUTABLE}
    -D SOURCE_DIR=${PROJECT_SOURCE_DIR}
    -D NAME=${PROJECT_NAME}-${PROJECT_VERSION}
    -D DIST_DIR=${CLASS_BANNER_DIST_DIR}
    -P ${CMAKE_CURRENT_LIST_DIR}/make-source-archive.cmake
  COMMENT "Making the source archive from the last commit"
  VERBATIM)

if(BUILD_TESTING)
  add_package_test(source-archive source/check-source-archive.cmake)
  if(NOT CLASS_BANNER_GIT_CHECKOUT)
    not_run("the source archive is made from a git checkout, and git cannot read one here"
      source-archive)
  endif()
endif()
