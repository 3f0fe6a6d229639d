# Makes PROJECT-VERSION.tar.gz from the last commit, with `git archive`, and
# its checksum file, in the format of sha256sum and of cpack's, in a folder
# of its own under WORK_DIR, and publishes them into DIST_DIR as every
# release file is published (release/replace-dist --release).  VERSION comes
# from the work tree's CMakeLists.txt, and the content from the commit: a
# work tree that differs from its commit, by a change not committed or by a
# file that is not tracked and not ignored (a target file, found by its
# name, would count), is refused, naming those files, before anything is
# made, so that the two never disagree.
#
# cmake -D GIT=... -D SOURCE_DIR=... -D PROJECT=... -D VERSION=... -D WORK_DIR=...
#       -D DIST_DIR=... -D PYTHON=... -P make-source-archive.cmake

if(NOT DIST_DIR)
  message(FATAL_ERROR "CLASS_BANNER_DIST_DIR is empty: the source archive has nowhere to go.")
endif()
if(NOT GIT)
  message(FATAL_ERROR "git was not found: the source archive is made from a git checkout.")
endif()
# --no-optional-locks: a check writes nothing, not even git's index.
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=LANGUAGE LC_ALL=C.UTF-8
    "${GIT}" -C "${SOURCE_DIR}" --no-optional-locks -c core.quotePath=false
    status --porcelain=v1 --untracked-files=all --ignore-submodules=none
  RESULT_VARIABLE status OUTPUT_VARIABLE changes ERROR_VARIABLE error)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "git status failed (${status}) in ${SOURCE_DIR}: ${error}")
endif()
if(NOT changes STREQUAL "")
  # "XY PATH" a line: the paths alone.
  string(REGEX REPLACE "\n$" "" changes "\n${changes}")
  string(REGEX REPLACE "\n..." "\n" changes "${changes}")
  string(REPLACE "\n" ", " changes "${changes}")
  string(SUBSTRING "${changes}" 2 -1 changes)
  message(FATAL_ERROR "${SOURCE_DIR} differs from its last commit, of which the source archive is made, "
    "in: ${changes}. Commit them, or set them aside (git stash --include-untracked), and make it again.")
endif()

set(name ${PROJECT}-${VERSION})
# A folder for this version alone, which holds the archive and its checksum
# file and nothing else, all of which is published.
set(made "${WORK_DIR}/${name}")
set(archive "${made}/${name}.tar.gz")
file(REMOVE "${archive}" "${archive}.sha256")
file(MAKE_DIRECTORY "${made}")
# tar.umask: ordinary modes, 0644 and 0755, not git's default 0664 and 0775.
execute_process(
  COMMAND "${GIT}" -C "${SOURCE_DIR}" -c tar.umask=0022
    archive --format=tar.gz --prefix=${name}/ --output=${archive} HEAD
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE ${archive})
  message(FATAL_ERROR "git archive failed (${status}) in ${SOURCE_DIR}")
endif()
file(SHA256 ${archive} hash)
file(WRITE ${archive}.sha256 "${hash}  ${name}.tar.gz\n")
execute_process(
  COMMAND "${PYTHON}" -B ${CMAKE_CURRENT_LIST_DIR}/../../release/replace-dist
    --release ${VERSION} ${PROJECT} "${made}" "${DIST_DIR}"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the source archive, in ${made}, was not published into ${DIST_DIR}, as said above")
endif()
