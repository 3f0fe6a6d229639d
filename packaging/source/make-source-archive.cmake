# Makes DIST_DIR/NAME.tar.gz from the last commit, with `git archive`, and
# its checksum file, in the format of sha256sum and of cpack's.
#
# cmake -D GIT=... -D SOURCE_DIR=... -D NAME=... -D DIST_DIR=... -P make-source-archive.cmake

if(NOT GIT)
  message(FATAL_ERROR "git was not found: the source archive is made from a git checkout.")
endif()
set(archive ${DIST_DIR}/${NAME}.tar.gz)
file(MAKE_DIRECTORY ${DIST_DIR})
# tar.umask: ordinary modes, 0644 and 0755, not git's default 0664 and 0775.
execute_process(
  COMMAND "${GIT}" -C "${SOURCE_DIR}" -c tar.umask=0022
    archive --format=tar.gz --prefix=${NAME}/ --output=${archive} HEAD
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE ${archive})
  message(FATAL_ERROR "git archive failed (${status}) in ${SOURCE_DIR}")
endif()
file(SHA256 ${archive} hash)
file(WRITE ${archive}.sha256 "${hash}  ${NAME}.tar.gz\n")
message(STATUS "${archive} and its checksum file")
