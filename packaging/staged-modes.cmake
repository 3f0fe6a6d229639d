# Run by cpack once it has installed the files to pack, before it packs
# them: the directories that the install made took their modes from the
# builder's umask (077 gives drwx------), and the DEB and RPM generators
# would keep them.  Every directory is 0755; the install gave the files
# their modes already.  And every staged file and directory carries the
# commit's time: rpmbuild only clamps a later time down to it, so a file
# that is older in a long-lived checkout would keep its own.

include(${CPACK_CLASS_BANNER_SOURCE_DIR}/cmake/Directories.cmake)

# The staging directory lies in the build tree, whose path is the
# builder's: it is listed, never matched, and the entries are named
# relative to it.
set(staging "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
directory_entries(staged "${staging}" RECURSE)
foreach(path IN LISTS staged)
  if(IS_DIRECTORY "${staging}/${path}" AND NOT IS_SYMLINK "${staging}/${path}")
    file(CHMOD "${staging}/${path}" DIRECTORY_PERMISSIONS
      OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endif()
endforeach()

if(CMAKE_HOST_UNIX AND staged)
  execute_process(COMMAND touch --no-dereference --date=@${CPACK_CLASS_BANNER_SOURCE_DATE_EPOCH} -- ${staged}
    WORKING_DIRECTORY "${staging}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "could not date the staged files by the commit (${status})")
  endif()
endif()
