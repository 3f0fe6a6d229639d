# Run by cpack after it has packed (see deb.cmake): cpack writes the
# package's members with the umask's modes, as its own ar archive;
# strip-nondeterminism gives them 0644, 0/0 and the commit's time.  What
# they hold is made reproducibly already.

foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  if(NOT CPACK_CLASS_BANNER_STRIP_NONDETERMINISM)
    message(FATAL_ERROR "strip-nondeterminism is needed to pack ${package} "
      "reproducibly (Debian: strip-nondeterminism).")
  endif()
  execute_process(
    COMMAND "${CPACK_CLASS_BANNER_STRIP_NONDETERMINISM}" --normalizers +ar --type ar
      --timestamp ${CPACK_CLASS_BANNER_SOURCE_DATE_EPOCH} ${package}
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "could not normalize ${package} (${status})")
  endif()
endforeach()
