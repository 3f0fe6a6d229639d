# Run by cpack once it has installed the files to pack, before it packs
# them: the directories that the install made took their modes from the
# builder's umask (077 gives drwx------), and the DEB and RPM generators
# would keep them.  Every directory is 0755; the install gave the files
# their modes already.  And every staged file and directory carries the
# commit's time: rpmbuild only clamps a later time down to it, so a file
# that is older in a long-lived checkout would keep its own.

file(GLOB_RECURSE directories LIST_DIRECTORIES TRUE "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
list(FILTER directories EXCLUDE REGEX "^$")
set(staged_directories "")
foreach(path IN LISTS directories)
  if(IS_DIRECTORY "${path}" AND NOT IS_SYMLINK "${path}")
    list(APPEND staged_directories "${path}")
  endif()
endforeach()
if(staged_directories)
  file(CHMOD ${staged_directories} DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endif()

if(CMAKE_HOST_UNIX)
  file(GLOB_RECURSE staged LIST_DIRECTORIES TRUE "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
  if(staged)
    execute_process(COMMAND touch --no-dereference --date=@${CPACK_CLASS_BANNER_SOURCE_DATE_EPOCH} -- ${staged}
      RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "could not date the staged files by the commit (${status})")
    endif()
  endif()
endif()
