# Installs the build into a scratch prefix and packs it with CPack, and
# checks that both put each file where users look for it; that the packed
# program is stripped and no packed file names the directories it was built
# in; and that the source archive holds nothing that git ignores.
#
# cmake -D BUILD_DIR=... -D SOURCE_DIR=... -D CONFIG=... -D WORK_DIR=...
#       -D "FILES=bin/class-banner;..." -D OBJDUMP=... -D GIT=... -D SANITIZED=ON|OFF
#       -P check-install.cmake

file(REMOVE_RECURSE "${WORK_DIR}")

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "failed (${status}): ${ARGN}")
  endif()
endfunction()

# pack(CONFIG_FILE OUT_DIR ARCHIVE_VAR LISTING_VAR): run cpack and list the
# one archive it makes.
function(pack config_file out_dir archive_var listing_var)
  run("${CMAKE_CPACK_COMMAND}" --config "${config_file}" -C "${CONFIG}" -B "${out_dir}")
  file(GLOB archives "${out_dir}/*.tar.gz" "${out_dir}/*.zip")
  list(LENGTH archives count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "cpack made ${count} archives, expected one: ${archives}")
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -E tar tf "${archives}"
    OUTPUT_VARIABLE listing RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cannot list ${archives}")
  endif()
  message(STATUS "${archives} holds:\n${listing}")
  set(${archive_var} "${archives}" PARENT_SCOPE)
  set(${listing_var} "${listing}" PARENT_SCOPE)
endfunction()

run("${CMAKE_COMMAND}" --install "${BUILD_DIR}" --config "${CONFIG}"
  --prefix "${WORK_DIR}/prefix")
foreach(path IN LISTS FILES)
  if(NOT EXISTS "${WORK_DIR}/prefix/${path}")
    message(SEND_ERROR "cmake --install did not install ${path}")
  endif()
endforeach()

pack("${BUILD_DIR}/CPackConfig.cmake" "${WORK_DIR}/package" archive listing)
cmake_path(GET archive FILENAME archive_name)
string(REGEX REPLACE "\\.(tar\\.gz|zip)$" "" top "${archive_name}")
foreach(path IN LISTS FILES)
  string(FIND "${listing}" "${top}/${path}\n" found)
  if(found EQUAL -1)
    message(SEND_ERROR "the archive lacks ${top}/${path}")
  endif()
endforeach()
if(NOT EXISTS "${archive}.sha256")
  message(SEND_ERROR "there is no checksum file ${archive_name}.sha256 beside the archive")
endif()

file(MAKE_DIRECTORY "${WORK_DIR}/unpacked")
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar xf "${archive}"
  WORKING_DIRECTORY "${WORK_DIR}/unpacked" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot unpack ${archive}")
endif()
list(GET FILES 0 program)
set(program "${WORK_DIR}/unpacked/${top}/${program}")
if(OBJDUMP)
  execute_process(COMMAND "${OBJDUMP}" --section-headers --syms "${program}"
    OUTPUT_VARIABLE headers RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(SEND_ERROR "${OBJDUMP} cannot read the packed ${program}")
  elseif(headers MATCHES "[ \t](\\.debug[_a-z]*)")
    message(SEND_ERROR "the packed program still has debug sections (${CMAKE_MATCH_1})")
  elseif(headers MATCHES "SYMBOL TABLE:\n[^\n]*[^ \n]" AND NOT headers MATCHES "SYMBOL TABLE:\nno symbols")
    message(SEND_ERROR "the packed program still has its symbol table")
  endif()
endif()
# A sanitizer names the source files in its reports, by design.
if(SANITIZED)
  set(packed_files "")
  message(STATUS "not looked for: build directories in the packed files of a sanitizer build")
else()
  file(GLOB_RECURSE packed_files "${WORK_DIR}/unpacked/*")
endif()
foreach(file IN LISTS packed_files)
  file(STRINGS "${file}" strings)
  foreach(dir IN ITEMS "${SOURCE_DIR}" "${BUILD_DIR}")
    string(FIND "${strings}" "${dir}" found)
    if(NOT found EQUAL -1)
      message(SEND_ERROR "${file} names the directory ${dir}")
    endif()
  endforeach()
endforeach()

# The source archive: the tracked files, and nothing that git ignores.
pack("${BUILD_DIR}/CPackSourceConfig.cmake" "${WORK_DIR}/source" source_archive source_listing)
# Each line is TOP/PATH; keep PATH, and leave out the empty line of TOP/.
string(REGEX REPLACE "[^/\n]*/([^\n]*\n)" "\\1" source_files "${source_listing}")
string(REGEX REPLACE "^\n+" "" source_files "${source_files}")
string(REPLACE "\n\n" "\n" source_files "${source_files}")
if(source_files MATCHES "(^|\n)(\\.git/|build/|dist/)")
  message(SEND_ERROR "the source archive holds ${CMAKE_MATCH_2}")
endif()
foreach(required IN ITEMS CMakeLists.txt CMakePresets.json src/banner.cpp tests/banner.out)
  if(NOT source_files MATCHES "(^|\n)${required}\n")
    message(SEND_ERROR "the source archive lacks ${required}")
  endif()
endforeach()
if(GIT AND EXISTS "${SOURCE_DIR}/.git")
  file(WRITE "${WORK_DIR}/source-files" "${source_files}")
  execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" check-ignore --no-index --stdin
    INPUT_FILE "${WORK_DIR}/source-files" OUTPUT_VARIABLE ignored)
  if(NOT ignored STREQUAL "")
    message(SEND_ERROR "the source archive holds files that git ignores:\n${ignored}")
  endif()
endif()
