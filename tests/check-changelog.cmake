# CHANGELOG.md is in its form (../cmake/Changelog.cmake), and its newest
# entry is project()'s version, dated no later than the commit: the
# packages' changelogs are made from it, and rpmlint refuses a changelog
# entry later than the package's build, which is the commit's time.
#
# cmake -D CHANGELOG=CHANGELOG.md -D VERSION=X.Y.Z -D COMMIT_DATE=YYYY-MM-DD
#       -P check-changelog.cmake
# COMMIT_DATE is empty where the build cannot tell the commit's date (git
# refuses a checkout of another user's, say): the entry is not held to it.

cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/Changelog.cmake)

changelog_read("${CHANGELOG}")
if(NOT changelog_errors STREQUAL "")
  message(FATAL_ERROR "${changelog_errors}")
endif()
list(GET changelog_versions 0 newest)
list(GET changelog_dates 0 newest_date)
if(NOT VERSION IN_LIST changelog_versions)
  message(FATAL_ERROR "${CHANGELOG} has no entry for ${VERSION}, project()'s version: "
    "add \"## [${VERSION}] - ${COMMIT_DATE}\" and its changes on top")
endif()
if(NOT newest STREQUAL VERSION)
  message(FATAL_ERROR "${CHANGELOG}'s newest entry is ${newest}, not project()'s version ${VERSION}")
endif()
if(COMMIT_DATE STREQUAL "")
  message(STATUS "the commit's date is unknown here: ${newest}'s date, ${newest_date}, "
    "is not held to it")
elseif(newest_date STRGREATER COMMIT_DATE)
  message(FATAL_ERROR "${CHANGELOG} dates ${newest} ${newest_date}, after its commit (${COMMIT_DATE})")
endif()
message(STATUS "${CHANGELOG}: ${newest} of ${newest_date}, then ${changelog_versions}")
