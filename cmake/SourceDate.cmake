# The time of the commit that the sources come from, in seconds since 1970
# UTC: the date on the manual page and on every file in the release
# archives, so that two builds of one commit give the same bytes.  It is
# taken from, in this order:
#   - SOURCE_DATE_EPOCH in the environment, as distributions set it;
#   - git, when the source tree is the top of a git work tree;
#   - commit-time.txt, into which `git archive` writes the commit's time
#     (see .gitattributes), in an unpacked source archive.
# Sets CLASS_BANNER_SOURCE_DATE_EPOCH and CLASS_BANNER_SOURCE_DATE
# (YYYY-MM-DD, UTC), CLASS_BANNER_SOURCE_DATE_KNOWN unless it came from
# none of them (the date is then 1970-01-01), and CLASS_BANNER_GIT_CHECKOUT
# if git can read the source tree as the top of its work tree.

set(epoch "")
set(CLASS_BANNER_GIT_CHECKOUT FALSE)
if(GIT_EXECUTABLE)
  # Only the source tree's own repository counts, not one that an unpacked
  # source archive happens to lie in.  git also refuses a checkout that
  # belongs to another user, unless told that it is safe.
  execute_process(
    COMMAND "${GIT_EXECUTABLE}" -C "${PROJECT_SOURCE_DIR}" rev-parse --show-prefix
    OUTPUT_VARIABLE prefix RESULT_VARIABLE status
    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(status EQUAL 0 AND prefix STREQUAL "")
    set(CLASS_BANNER_GIT_CHECKOUT TRUE)
  endif()
endif()

if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(epoch "$ENV{SOURCE_DATE_EPOCH}")
  set(origin "SOURCE_DATE_EPOCH")
elseif(CLASS_BANNER_GIT_CHECKOUT)
  execute_process(
    COMMAND "${GIT_EXECUTABLE}" -C "${PROJECT_SOURCE_DIR}" log -1 --format=%ct
    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  set(origin "the last commit")
else()
  file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/commit-time.txt" epoch LIMIT_COUNT 1)
  set(origin "commit-time.txt")
endif()
if(NOT epoch MATCHES "^[0-9]+$")
  message(WARNING "The commit time is unknown: git cannot read "
    "${PROJECT_SOURCE_DIR} as a checkout (if it is one, it may belong to "
    "another user: see git's safe.directory), it is not unpacked from an archive "
    "made by `git archive`, and SOURCE_DATE_EPOCH is not set. "
    "The manual page and the archives are dated 1970-01-01.")
  set(epoch 0)
  set(origin "nowhere")
endif()
set(CLASS_BANNER_SOURCE_DATE_EPOCH ${epoch})
if(origin STREQUAL "nowhere")
  set(CLASS_BANNER_SOURCE_DATE_KNOWN FALSE)
else()
  set(CLASS_BANNER_SOURCE_DATE_KNOWN TRUE)
endif()

# string(TIMESTAMP) reads the time from SOURCE_DATE_EPOCH when it is set.
set(ENV{SOURCE_DATE_EPOCH} ${epoch})
string(TIMESTAMP CLASS_BANNER_SOURCE_DATE "%Y-%m-%d" UTC)
if(NOT origin STREQUAL "SOURCE_DATE_EPOCH")
  unset(ENV{SOURCE_DATE_EPOCH})
endif()
message(STATUS "Source date: ${CLASS_BANNER_SOURCE_DATE} (${epoch}, from ${origin})")
