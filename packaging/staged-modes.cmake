# Run by cpack once it has installed the files to pack, before it packs
# them: the directories that the install made took their modes from the
# builder's umask (077 gives drwx------), and the DEB and RPM generators
# would keep them.  Every directory is 0755; the install gave the files
# their modes already.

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
