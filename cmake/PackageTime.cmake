# Read by cpack before it packs.  Every file in an archive carries one time,
# SOURCE_DATE_EPOCH: the time of the last commit, or, outside a git checkout,
# the fixed time below.  A SOURCE_DATE_EPOCH set by the caller wins.

# 2026-12-14 00:00:00 UTC, the date of release 1.0.0.
set(fallback_epoch 1797206400)

if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(epoch "")
  if(CPACK_BANNER_GIT)
    # Only the source tree's own repository counts, not one that an
    # unpacked source archive happens to lie in.
    execute_process(
      COMMAND "${CPACK_BANNER_GIT}" -C "${CPACK_BANNER_SOURCE_DIR}" rev-parse --show-prefix
      OUTPUT_VARIABLE prefix RESULT_VARIABLE status
      OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(status EQUAL 0 AND prefix STREQUAL "")
      execute_process(
        COMMAND "${CPACK_BANNER_GIT}" -C "${CPACK_BANNER_SOURCE_DIR}" log -1 --format=%ct
        OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    endif()
  endif()
  if(NOT epoch MATCHES "^[0-9]+$")
    set(epoch ${fallback_epoch})
  endif()
  set(ENV{SOURCE_DATE_EPOCH} ${epoch})
endif()
