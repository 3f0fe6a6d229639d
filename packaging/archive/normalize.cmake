# Run by cpack after it has packed and before it copies the archive out and
# checksums it (see archive.cmake): the archive is made again so that its
# bytes depend on the files alone, not on who packed them, with which
# umask, in which time zone or in which order the disk lists them.  Every entry is owned by 0/0,
# directories and programs are 0755 and other files 0644, entries are
# sorted by name, and every time is the commit's (SOURCE_DATE_EPOCH).

set(epoch ${CPACK_CLASS_BANNER_SOURCE_DATE_EPOCH})

foreach(archive IN LISTS CPACK_PACKAGE_FILES)
  if(archive MATCHES "\\.tar\\.gz$")
    # Rebuilt from the staged files, the same ones cpack packed.
    execute_process(COMMAND "${CPACK_CLASS_BANNER_TAR}" --version
      OUTPUT_VARIABLE version ERROR_QUIET)
    if(NOT version MATCHES "GNU tar")
      message(FATAL_ERROR "GNU tar is needed to pack ${archive} reproducibly, "
        "and '${CPACK_CLASS_BANNER_TAR}' is not it (Debian: tar).")
    endif()
    cmake_path(GET CPACK_TEMPORARY_DIRECTORY PARENT_PATH staging)
    cmake_path(GET CPACK_TEMPORARY_DIRECTORY FILENAME top)
    execute_process(
      COMMAND "${CPACK_CLASS_BANNER_TAR}" --create --format=gnu --sort=name
        --owner=0 --group=0 --numeric-owner --mode=u=rwX,go=rX
        --mtime=@${epoch} --directory=${staging} ${top}
      COMMAND gzip --no-name --best
      OUTPUT_FILE ${archive}
      RESULTS_VARIABLE status)
  elseif(archive MATCHES "\\.zip$")
    if(NOT CPACK_CLASS_BANNER_STRIP_NONDETERMINISM)
      message(FATAL_ERROR "strip-nondeterminism is needed to pack ${archive} "
        "reproducibly (Debian: strip-nondeterminism).")
    endif()
    # A zip keeps its times as local time: UTC0 makes them the same for
    # every builder.
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env TZ=UTC0
        "${CPACK_CLASS_BANNER_STRIP_NONDETERMINISM}" --type zip --timestamp ${epoch} ${archive}
      RESULTS_VARIABLE status)
  else()
    # Another format's, which normalizes its own.
    continue()
  endif()
  if(NOT status MATCHES "^0(;0)*$")
    message(FATAL_ERROR "could not normalize ${archive} (${status})")
  endif()
endforeach()
