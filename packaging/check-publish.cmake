# publish (release/replace-dist --release) gives a dist directory of one release, whole or not at all,
# in a folder named as people name theirs: this build's packages replace
# their older copies; the other builds' files of the same release stay;
# the files of an older release, the .buildinfo and the bill of
# materials, which no longer describe the directory, go.  A publish that fails, for a package that is
# not what its checksum file says or for a file in the directory that no
# release makes, leaves the directory as it was.
#
# cmake -D WORK_DIR=... -D PUBLISH=COMMAND... -P check-publish.cmake

cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/package-helpers.cmake)
file(REMOVE_RECURSE "${WORK_DIR}")
set(name class-banner)
set(version 2.0.0)
set(packages "${WORK_DIR}/C & C++ [1]/packages")
set(dist "${WORK_DIR}/class-banner (1)/old [backup] 100%/dist")

# put(DIR FILE CONTENT): FILE with CONTENT, and its checksum file.
function(put dir file content)
  file(WRITE "${dir}/${file}" "${content}")
  file(SHA256 "${dir}/${file}" hash)
  file(WRITE "${dir}/${file}.sha256" "${hash}  ${file}\n")
endfunction()
# publish(EXPECTED_STATUS): run publish, and check how it ended.
function(publish expected)
  execute_process(COMMAND ${PUBLISH} --release ${version} ${name} "${packages}" "${dist}"
    RESULT_VARIABLE status)
  if(expected EQUAL 0 AND NOT status EQUAL 0)
    message(FATAL_ERROR "publish failed (${status})")
  elseif(NOT expected EQUAL 0 AND status EQUAL 0)
    message(SEND_ERROR "publish succeeded, and should have failed")
  endif()
  # Nothing left beside it: the new or the old content, aside.
  get_filename_component(parent "${dist}" DIRECTORY)
  directory_entries(beside "${parent}")
  if(NOT beside STREQUAL "dist")
    message(SEND_ERROR "publish left beside the dist directory: ${beside}")
  endif()
endfunction()
# snapshot(VAR): each file of the dist directory, with its SHA-256.
function(snapshot var)
  directory_entries(entries "${dist}")
  set(result "")
  foreach(entry IN LISTS entries)
    file(SHA256 "${dist}/${entry}" hash)
    list(APPEND result "${entry}=${hash}")
  endforeach()
  set(${var} "${result}" PARENT_SCOPE)
endfunction()
# expect_dist(WHAT FILE...): the dist directory holds these files and
# their checksum files, and nothing else.
function(expect_dist what)
  directory_entries(found "${dist}")
  set(expected "")
  foreach(file IN LISTS ARGN)
    list(APPEND expected "${file}" "${file}.sha256")
  endforeach()
  check_same_set("${what}: the dist directory holds" found ${expected})
endfunction()

set(archive ${name}-${version}-linux-x86_64.tar.gz)
set(deb ${name}_${version}-1_amd64.deb)
put("${packages}" ${archive} "archive, this build")
put("${packages}" ${deb} "deb, this build")

# None yet.
publish(0)
expect_dist("first publish" ${archive} ${deb})

# A dist directory of an earlier build: this build's files, older; another
# target's of this release; an older release's; the .buildinfo and the
# bill of materials.
file(REMOVE_RECURSE "${dist}")
set(other ${name}-${version}-linux-i686.tar.gz)
put("${dist}" ${archive} "archive, an earlier build")
put("${dist}" ${other} "i686 archive of this release")
put("${dist}" ${name}-1.0.0-linux-x86_64.tar.gz "an older release")
put("${dist}" ${name}_1.0.0-1_amd64.deb "an older release")
put("${dist}" ${name}-${version}.buildinfo "the dist directory as it was")
put("${dist}" ${name}-${version}.spdx.json "the dist directory as it was")
publish(0)
expect_dist("over an earlier build" ${archive} ${deb} ${other})
file(READ "${dist}/${archive}" content)
if(NOT content STREQUAL "archive, this build")
  message(SEND_ERROR "publish left the earlier build's ${archive} in place: ${content}")
endif()

# Failures leave it as it was.
snapshot(before)
file(WRITE "${dist}/notes.txt" "the user's")
snapshot(with_notes)
publish(1)
snapshot(after)
if(NOT after STREQUAL with_notes)
  message(SEND_ERROR "a publish that stopped for notes.txt changed the dist directory:\n"
    "  ${after}\nit was:\n  ${with_notes}")
endif()
file(REMOVE "${dist}/notes.txt")
file(APPEND "${packages}/${deb}" "changed since it was tested")
publish(1)
snapshot(after)
if(NOT after STREQUAL before)
  message(SEND_ERROR "a publish that failed changed the dist directory:\n  ${after}\nit was:\n  ${before}")
endif()
