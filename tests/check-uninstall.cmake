# The uninstall target takes away what cmake --install put in a prefix
# named as people name their folders: the files of its manifest, and the
# directories that the install created that are empty now.  The prefix,
# the directories that were there before, a file of the user's own in a
# directory that the install created, and another program's files stay.
# After an install staged under DESTDIR it takes the staged files, and
# leaves those of an install before it in the prefix itself; another
# DESTDIR given to it is refused.  An install that stops midway leaves it
# the record of the install before.  It never removes through a symbolic
# link that the install did not make: it refuses, removes nothing, and
# keeps its record for the uninstall once the link is gone.  A build tree
# of its own, in a folder named as people name theirs, installs and
# uninstalls the same way.
#
# cmake -D BUILD_DIR=... -D SOURCE_DIR=... -D CONFIG=... -D WORK_DIR=...
#       -D GENERATOR=... [-D TOOLCHAIN=... | -D COMPILER=...]
#       -D "FILES=bin/class-banner;..." -P check-uninstall.cmake

cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/helpers.cmake)
file(REMOVE_RECURSE "${WORK_DIR}")

# environment(VAR DESTDIR): the arguments of cmake -E env that give a
# command this DESTDIR, or none if it is empty.
function(environment var destdir)
  if(destdir STREQUAL "")
    set(${var} --unset=DESTDIR PARENT_SCOPE)
  else()
    argument(destdir "${destdir}")
    set(${var} "DESTDIR=${destdir}" PARENT_SCOPE)
  endif()
endfunction()
# argument(VAR VALUE): VALUE, as one argument of a command kept in a list,
# which would otherwise split it at each ';' (`tea;milk`).
function(argument var value)
  string(REPLACE ";" "\\;" value "${value}")
  set(${var} "${value}" PARENT_SCOPE)
endfunction()
# staged(VAR DESTDIR PATH): where an install under DESTDIR puts PATH, as
# cmake --install does: a drive's letter goes.
function(staged var destdir path)
  string(REGEX REPLACE "^[A-Za-z]:" "" path "${path}")
  set(${var} "${destdir}${path}" PARENT_SCOPE)
endfunction()

# install(PREFIX [DESTDIR]): installs into the prefix, staged under
# DESTDIR if given, as the uninstall target's own script is run with the
# component whose manifest the install wrote (naming it leaves the
# developer's own install_manifest.txt alone).
function(install prefix)
  set(destdir "${ARGV1}")
  # DESTDIR in the environment, and the prefix escaped: run() would split
  # a ';' in either.
  set(ENV{DESTDIR} "${destdir}")
  argument(prefix_argument "${prefix}")
  run("${CMAKE_COMMAND}" --install "${BUILD_DIR}"
    --config "${CONFIG}" --component Unspecified --prefix "${prefix_argument}")
  set(ENV{DESTDIR} "")
  if(NOT destdir STREQUAL "")
    staged(prefix "${destdir}" "${prefix}")
  endif()
  foreach(path IN LISTS FILES)
    if(NOT EXISTS "${prefix}/${path}")
      message(FATAL_ERROR "cmake --install did not install ${path} into ${prefix}")
    endif()
  endforeach()
endfunction()

set(uninstall_command "${CMAKE_COMMAND}" -D "BUILD_DIR=${BUILD_DIR}" -D COMPONENT=Unspecified
  -P "${SOURCE_DIR}/cmake/Uninstall.cmake")
set(records install_manifest_Unspecified.txt install_record_Unspecified.txt)
# uninstall([DESTDIR]): uninstalls, with DESTDIR if given; the record
# goes with it.
function(uninstall)
  set(ENV{DESTDIR} "${ARGV0}")
  run(${uninstall_command})
  set(ENV{DESTDIR} "")
  foreach(record IN LISTS records)
    if(EXISTS "${BUILD_DIR}/${record}")
      message(SEND_ERROR "the uninstall left ${record} in the build tree")
    endif()
  endforeach()
endfunction()
# uninstall_refused(DESTDIR REASON): the uninstall, with DESTDIR unless it
# is empty, fails and says REASON; its record stays for the next.
function(uninstall_refused destdir reason)
  environment(environment "${destdir}")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env ${environment} ${uninstall_command}
    RESULT_VARIABLE status ERROR_VARIABLE error)
  string(FIND "${error}" "${reason}" found)
  if(status EQUAL 0 OR found EQUAL -1)
    message(SEND_ERROR "the uninstall (DESTDIR '${destdir}') exited ${status}, "
      "where it should refuse with '${reason}':\n${error}")
  endif()
  foreach(record IN LISTS records)
    if(NOT EXISTS "${BUILD_DIR}/${record}")
      message(SEND_ERROR "the refused uninstall took ${record} from the build tree")
    endif()
  endforeach()
endfunction()
# expect_contents(PREFIX ENTRY...): the prefix holds these entries and no
# other.
function(expect_contents prefix)
  directory_entries(found "${prefix}" RECURSE)
  # Quoted, as none is an empty list, not an unset variable.
  set(expected "${ARGN}")
  list(SORT expected)
  if(NOT found STREQUAL expected)
    message(SEND_ERROR "after the uninstall ${prefix} holds:\n  ${found}\nexpected:\n  ${expected}")
  endif()
endfunction()

foreach(name IN ITEMS "my äpps" "class-banner (1)" "old [backup]" "C & C++" "100%"
    "tea;milk ]=]")
  message(STATUS "Into ${name}")
  # A prefix that other programs share: its bin/ and share/man/ are there
  # already, and bin/ holds another program.  Installed twice, uninstalled
  # once: nothing left but what was there.
  set(prefix "${WORK_DIR}/shared/${name}")
  file(MAKE_DIRECTORY "${prefix}/share/man")
  file(WRITE "${prefix}/bin/other-program" "")
  directory_entries(before "${prefix}" RECURSE)
  install("${prefix}")
  install("${prefix}")
  uninstall()
  expect_contents("${prefix}" ${before})

  # A prefix of its own, where the install creates every directory.  A
  # directory into which the user or another program has put a file
  # since stays with that file.
  set(prefix "${WORK_DIR}/own/${name}")
  file(MAKE_DIRECTORY "${prefix}")
  install("${prefix}")
  set(theirs bin/mine share/doc/class-banner/notes.txt share/doc/other-program/README)
  foreach(file IN LISTS theirs)
    file(WRITE "${prefix}/${file}" "")
  endforeach()
  uninstall()
  expect_contents("${prefix}" ${theirs}
    bin share share/doc share/doc/class-banner share/doc/other-program)

  # Installed into the prefix, then staged under DESTDIR into the same
  # prefix: the staged files are the last install's, and the uninstall
  # takes them, with or without that DESTDIR; the first install's stay.
  # Another DESTDIR is not where the install wrote, and is refused.
  foreach(given IN ITEMS without with)
    set(prefix "${WORK_DIR}/staged/${name}/prefix ${given}")
    set(stage "${WORK_DIR}/staged/${name}/stage ${given}")
    staged(staged_prefix "${stage}" "${prefix}")
    file(MAKE_DIRECTORY "${prefix}" "${staged_prefix}")
    install("${prefix}")
    install("${prefix}" "${stage}")
    uninstall_refused("${WORK_DIR}/staged/${name}/elsewhere" "DESTDIR")
    check_installed_set("after the refused uninstall, cmake --install"
      "${staged_prefix}" ${FILES})
    if(given STREQUAL "with")
      uninstall("${stage}")
    else()
      uninstall()
    endif()
    expect_contents("${staged_prefix}")
    check_installed_set("after the uninstall of the staged install, cmake --install"
      "${prefix}" ${FILES})
  endforeach()

  # An install that stops midway, here at a file where its documentation
  # folder goes, leaves the record of the install before it: the uninstall
  # takes that install's files, and not the one that the stopped one wrote.
  set(prefix "${WORK_DIR}/stopped/${name}/prefix")
  set(other "${WORK_DIR}/stopped/${name}/other")
  file(MAKE_DIRECTORY "${prefix}")
  file(WRITE "${other}/share/doc" "")
  install("${prefix}")
  environment(environment "")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env ${environment} "${CMAKE_COMMAND}"
      --install "${BUILD_DIR}" --config "${CONFIG}" --component Unspecified --prefix "${other}"
    RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
  if(status EQUAL 0)
    message(FATAL_ERROR "cmake --install went through a file where a folder goes: ${other}/share/doc")
  endif()
  uninstall()
  expect_contents("${prefix}")
  list(GET FILES 0 program)
  expect_contents("${other}" bin "${program}" share share/doc)

  # A folder of the install replaced by a link to a folder of the user's,
  # with files of the same names: the uninstall refuses, and neither they
  # nor anything in the prefix goes.  Once the link is gone, the uninstall
  # takes the rest.  The prefix has share/doc and share/man before, so that
  # a link at share is two folders above what the install made.
  foreach(spot IN ITEMS share/doc/class-banner share)
    string(REPLACE "/" " " folder "${spot}")
    set(prefix "${WORK_DIR}/linked/${name}/prefix ${folder}")
    set(users "${WORK_DIR}/linked/${name}/user's ${folder}")
    file(MAKE_DIRECTORY "${prefix}/share/doc" "${prefix}/share/man")
    directory_entries(before "${prefix}" RECURSE)
    install("${prefix}")
    file(RENAME "${prefix}/${spot}" "${users}")
    file(CREATE_LINK "${users}" "${prefix}/${spot}" SYMBOLIC)
    directory_entries(kept "${users}" RECURSE)
    directory_entries(installed "${prefix}" RECURSE)
    uninstall_refused("" "symbolic link")
    expect_contents("${users}" ${kept})
    expect_contents("${prefix}" ${installed})
    file(REMOVE "${prefix}/${spot}")
    uninstall()
    # What was there before, but what went with the link.
    set(left "")
    foreach(entry IN LISTS before)
      string(FIND "${entry}/" "${spot}/" under)
      if(NOT under EQUAL 0)
        list(APPEND left "${entry}")
      endif()
    endforeach()
    expect_contents("${prefix}" ${left})
    expect_contents("${users}" ${kept})
  endforeach()
endforeach()

# A build tree of its own, in a folder whose name closes a bracket
# argument of CMake: its install into a prefix of the same kind, then its
# uninstall target, as BUILDING shows it, takes everything away.
set(build "${WORK_DIR}/build [=[old]=]")
set(how "-DCMAKE_CXX_COMPILER=${COMPILER}")
if(TOOLCHAIN)
  set(how "-DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN}")
endif()
run("${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${build}" -G "${GENERATOR}" "${how}"
  "-DCMAKE_BUILD_TYPE=${CONFIG}" -DBUILD_TESTING=OFF)
run("${CMAKE_COMMAND}" --build "${build}" --config "${CONFIG}")
set(prefix "${WORK_DIR}/prefix [=[new]=]")
file(MAKE_DIRECTORY "${prefix}")
run("${CMAKE_COMMAND}" --install "${build}" --config "${CONFIG}" --prefix "${prefix}")
# The first file, the program: a release build's notices are not built
# here.
list(GET FILES 0 program)
if(NOT EXISTS "${prefix}/${program}")
  message(FATAL_ERROR "cmake --install from ${build} did not install ${program}")
endif()
run("${CMAKE_COMMAND}" --build "${build}" --config "${CONFIG}" --target uninstall)
expect_contents("${prefix}")
if(EXISTS "${build}/install_record.txt")
  message(SEND_ERROR "the uninstall target left install_record.txt in ${build}")
endif()
