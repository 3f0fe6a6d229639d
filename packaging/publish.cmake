# Publishes the packages that the tests passed, unchanged, from PACKAGES
# into DIST_DIR, each with its checksum file, after checking that every
# package has one and that it still holds.
#
# DIST_DIR holds one release: the files of release NAME-VERSION that the
# other builds of it published there (each target's release workflow adds
# its own, and the source archive comes straight from git), and this
# build's, which replace those of the same name.  A file of another
# release of NAME would be shipped, and recorded by the .buildinfo, as
# this one's: it goes; and so do the .buildinfo and the bill of materials
# (.spdx.json), which describe DIST_DIR as it was.  Anything else there is not the project's to remove: publish
# stops and names it.  The new DIST_DIR is made aside, beside it, and
# takes its place whole only once it is complete, so that a publish that
# fails leaves the last one as it was.
#
# cmake -D PACKAGES=... -D DIST_DIR=... -D NAME=... -D VERSION=... -P publish.cmake

cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/../cmake/Directories.cmake)

# remove_files_and_directory(DIR FILE...): DIR held these files and
# nothing else; they go, and so does DIR.
function(remove_files_and_directory dir)
  foreach(file IN LISTS ARGN)
    file(REMOVE "${dir}/${file}")
  endforeach()
  remove_empty_directory("${dir}" error)
  if(error)
    message(FATAL_ERROR "could not remove ${dir}, which should be empty now: ${error}")
  endif()
endfunction()

directory_entries(entries "${PACKAGES}")
set(packages "")
foreach(entry IN LISTS entries)
  if(NOT IS_DIRECTORY "${PACKAGES}/${entry}" AND NOT entry MATCHES "\\.sha256$")
    list(APPEND packages "${entry}")
  endif()
endforeach()
if(NOT packages)
  message(FATAL_ERROR "${PACKAGES} holds no package")
endif()
foreach(name IN LISTS packages)
  if(NOT EXISTS "${PACKAGES}/${name}.sha256")
    message(FATAL_ERROR "${name} has no checksum file")
  endif()
  file(SHA256 "${PACKAGES}/${name}" hash)
  file(READ "${PACKAGES}/${name}.sha256" checksum_line)
  if(NOT checksum_line STREQUAL "${hash}  ${name}\n")
    message(FATAL_ERROR "${name} is not what its checksum file says it is")
  endif()
endforeach()

# A link to the dist directory stays a link: the directory it leads to is
# replaced.
set(dist "${DIST_DIR}")
if(EXISTS "${dist}")
  file(REAL_PATH "${dist}" dist)
endif()
set(new "${dist}.new")
set(old "${dist}.old")

# What stays of the dist directory: a release's files begin with its
# name and version.
set(dist_entries "")
set(kept "")
set(dropped "")
if(IS_DIRECTORY "${dist}")
  directory_entries(dist_entries "${dist}")
  set(strangers "")
  foreach(entry IN LISTS dist_entries)
    string(FIND "${entry}" "${NAME}" at)
    if(IS_DIRECTORY "${dist}/${entry}" OR NOT at EQUAL 0)
      list(APPEND strangers "${entry}")
      continue()
    endif()
    set(ours FALSE)
    foreach(start IN ITEMS "${NAME}-${VERSION}-" "${NAME}-${VERSION}." "${NAME}_${VERSION}-")
      string(FIND "${entry}" "${start}" at)
      if(at EQUAL 0)
        set(ours TRUE)
      endif()
    endforeach()
    foreach(record IN ITEMS buildinfo spdx.json)
      if(entry STREQUAL "${NAME}-${VERSION}.${record}" OR entry STREQUAL "${NAME}-${VERSION}.${record}.sha256")
        set(ours FALSE)
      endif()
    endforeach()
    # A package of this build, or its checksum file, is replaced.
    string(REGEX REPLACE "\\.sha256$" "" package "${entry}")
    if(NOT ours)
      list(APPEND dropped "${entry}")
      message(STATUS "Dropping ${entry}: of another release, or the record of ${dist} as it was")
    elseif(NOT package IN_LIST packages)
      list(APPEND kept "${entry}")
    endif()
  endforeach()
  if(strangers)
    list(JOIN strangers ", " strangers)
    message(FATAL_ERROR "${dist} holds what no release of ${NAME} makes: ${strangers}. "
      "publish replaces the directory whole: move them away first.")
  endif()
elseif(EXISTS "${dist}")
  message(FATAL_ERROR "${dist} is not a directory")
endif()

foreach(leftover IN ITEMS "${new}" "${old}")
  if(EXISTS "${leftover}")
    message(FATAL_ERROR "${leftover} is left from a publish that did not finish: "
      "see what it holds, and remove it")
  endif()
endforeach()
file(MAKE_DIRECTORY "${new}")
foreach(file IN LISTS kept)
  file(COPY_FILE "${dist}/${file}" "${new}/${file}")
endforeach()
set(published "")
foreach(name IN LISTS packages)
  foreach(file IN ITEMS "${name}" "${name}.sha256")
    file(COPY_FILE "${PACKAGES}/${file}" "${new}/${file}")
    list(APPEND published "${file}")
  endforeach()
  message(STATUS "${dist}/${name} and its checksum file")
endforeach()

# The swap: the old directory steps aside, the new one takes its place,
# and only then does the old one go.
if(IS_DIRECTORY "${dist}")
  file(RENAME "${dist}" "${old}" RESULT status)
  if(NOT status EQUAL 0)
    remove_files_and_directory("${new}" ${kept} ${published})
    message(FATAL_ERROR "could not move ${dist} aside: ${status}")
  endif()
  file(RENAME "${new}" "${dist}" RESULT status)
  if(NOT status EQUAL 0)
    file(RENAME "${old}" "${dist}")
    message(FATAL_ERROR "could not put ${new} in the place of ${dist}: ${status}")
  endif()
  remove_files_and_directory("${old}" ${dist_entries})
else()
  file(RENAME "${new}" "${dist}")
endif()
