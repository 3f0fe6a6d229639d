# Every package that cpack made (see check-pack.cmake) carries the notice
# of every library whose code is in its program.  Which code that is, is
# read here from the linker's map in its own way, the input sections that
# went into the program, and not as write-notices.cmake reads it; for each
# Debian package that provided it:
#   - THIRD-PARTY-NOTICES, in the archive and in every package, holds its
#     copyright file as installed, word for word, and no build path;
#   - the Debian package's copyright file has its DEP-5 paragraphs, and its
#     Static-Built-Using field names exactly these sources, with their
#     exact versions;
#   - the RPM package provides bundled(<source>) = <version> for each,
#     and lists LICENSE and THIRD-PARTY-NOTICES as its license files.
#
# cmake -D MAP=... -D BUILD_DIR=... -D SOURCE_DIR=... -D WORK_DIR=...
#       -D PACKAGES=... -D ARCHIVE=<file> -D DOCDIR=share/doc/<name>
#       [-D "DEBS=<file>|..." -D DPKG_DEB=...] [-D RPM_FILE=<file> -D RPM=...]
#       [-D MSI=<file> -D MSIEXTRACT=...] -P check-notices.cmake

cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/../package-helpers.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/dpkg.cmake)
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")

# --- What is in the program ----------------------------------------------
#
# The memory map lists each input section that the linker placed, with its
# address, its size and the file it came from: "archive(member)" or an
# object.  The program's own objects are named relative to the build tree.
if(NOT EXISTS "${MAP}")
  message(FATAL_ERROR "there is no linker map ${MAP}")
endif()
file(STRINGS "${MAP}" lines REGEX "0x[0-9a-f]+ +0x[0-9a-f]+ +/")
set(linked "")
foreach(line IN LISTS lines)
  if(line MATCHES "0x[0-9a-f]+ +0x[0-9a-f]+ +(/[^(]+)(\\(.*\\))?$")
    list(APPEND linked "${CMAKE_MATCH_1}")
  endif()
endforeach()
list(REMOVE_DUPLICATES linked)
set(toolchain_files "")
foreach(file IN LISTS linked)
  cmake_path(IS_PREFIX BUILD_DIR "${file}" NORMALIZE in_build_tree)
  if(NOT in_build_tree)
    list(APPEND toolchain_files "${file}")
  endif()
endforeach()
dpkg_owners(dpkg ${toolchain_files})
set(sources "")
foreach(file IN LISTS toolchain_files)
  set(package "${dpkg_package_${file}}")
  set(shown "${dpkg_shown_${file}}")
  if(NOT package)
    message(SEND_ERROR "${shown} is in the program, and no Debian package provides it: "
      "nothing can say whose it is")
    continue()
  endif()
  dpkg_source(${package} this)
  if(NOT this_source IN_LIST sources)
    list(APPEND sources ${this_source})
    set(version_${this_source} ${this_source_version})
    set(upstream_${this_source} ${this_upstream})
    set(copyright_${this_source} "${this_copyright}")
  endif()
  message(STATUS "in the program: ${shown}, from ${package} (source ${this_source})")
endforeach()
if(NOT sources)
  message(FATAL_ERROR "${MAP} shows no library code in the program: is it the map "
    "of a static link?")
endif()
list(SORT sources)

# check_notices(WHAT FILE): FILE holds every source's copyright file word
# for word, and no path of the build or the source tree.
function(check_notices what file)
  if(NOT EXISTS "${file}")
    message(SEND_ERROR "${what} has no ${DOCDIR}/THIRD-PARTY-NOTICES")
    return()
  endif()
  file(READ "${file}" notices)
  foreach(source IN LISTS sources)
    file(READ "${copyright_${source}}" copyright)
    string(FIND "${notices}" "${copyright}" at)
    if(at LESS 0)
      message(SEND_ERROR "${what}: THIRD-PARTY-NOTICES lacks ${copyright_${source}}, "
        "and the program holds code of ${source}")
    else()
      message(STATUS "${what}: THIRD-PARTY-NOTICES holds ${copyright_${source}}")
    endif()
  endforeach()
  foreach(dir IN ITEMS "${BUILD_DIR}" "${SOURCE_DIR}")
    string(FIND "${notices}" "${dir}" at)
    if(at GREATER_EQUAL 0)
      message(SEND_ERROR "${what}: THIRD-PARTY-NOTICES names the build path ${dir}")
    endif()
  endforeach()
endfunction()

# --- The archive ---------------------------------------------------------
set(archive "${PACKAGES}/${ARCHIVE}")
require_package("${archive}")
file(ARCHIVE_EXTRACT INPUT "${archive}" DESTINATION "${WORK_DIR}/archive")
string(REGEX REPLACE "\\.(tar\\.gz|zip)$" "" top "${ARCHIVE}")
check_notices("${ARCHIVE}" "${WORK_DIR}/archive/${top}/${DOCDIR}/THIRD-PARTY-NOTICES")

# --- The Debian packages -------------------------------------------------
set(expected_built_using "")
foreach(source IN LISTS sources)
  list(APPEND expected_built_using "${source} (= ${version_${source}})")
endforeach()
string(REPLACE "|" ";" DEBS "${DEBS}")
foreach(deb_name IN LISTS DEBS)
  set(deb "${PACKAGES}/${deb_name}")
  require_package("${deb}")
  set(unpacked "${WORK_DIR}/${deb_name}")
  run("${DPKG_DEB}" --extract "${deb}" "${unpacked}")
  check_notices("${deb_name}" "${unpacked}/usr/${DOCDIR}/THIRD-PARTY-NOTICES")

  file(READ "${unpacked}/usr/${DOCDIR}/copyright" copyright)
  foreach(source IN LISTS sources)
    if(NOT copyright MATCHES "\nFiles: ${source}/[^\n]*\n(  [^\n]*\n)*Copyright: ")
      message(SEND_ERROR "${deb_name}: the copyright file has no paragraph for ${source}, "
        "whose code is in the program")
    endif()
  endforeach()

  execute_process(COMMAND ${dpkg_c_locale} "${DPKG_DEB}" --field "${deb}" Static-Built-Using
    OUTPUT_VARIABLE built_using OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  string(REPLACE ", " ";" built_using "${built_using}")
  check_same_set("${deb_name}: Static-Built-Using names" built_using ${expected_built_using})
endforeach()

# --- The RPM package -----------------------------------------------------
if(RPM_FILE)
  set(rpm "${PACKAGES}/${RPM_FILE}")
  require_package("${rpm}")
  set(rpm_query ${dpkg_c_locale} "${RPM}" --query --package "${rpm}")
  execute_process(COMMAND ${rpm_query} --provides
    OUTPUT_VARIABLE provides COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCHALL "bundled\\([^\n]*" provides "${provides}")
  set(expected_provides "")
  foreach(source IN LISTS sources)
    list(APPEND expected_provides "bundled(${source}) = ${upstream_${source}}")
  endforeach()
  check_same_set("${RPM_FILE} provides" provides ${expected_provides})

  execute_process(COMMAND ${rpm_query} --licensefiles
    OUTPUT_VARIABLE licenses COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCHALL "[^\n]+" licenses "${licenses}")
  check_same_set("${RPM_FILE} has as license files" licenses
    /usr/${DOCDIR}/LICENSE /usr/${DOCDIR}/THIRD-PARTY-NOTICES)

  # rpm2cpio writes the payload as a cpio archive, which CMake unpacks.
  execute_process(COMMAND rpm2cpio "${rpm}" OUTPUT_FILE "${WORK_DIR}/rpm.cpio"
    COMMAND_ERROR_IS_FATAL ANY)
  file(ARCHIVE_EXTRACT INPUT "${WORK_DIR}/rpm.cpio" DESTINATION "${WORK_DIR}/rpm")
  check_notices("${RPM_FILE}" "${WORK_DIR}/rpm/usr/${DOCDIR}/THIRD-PARTY-NOTICES")
endif()

# --- The Windows installer -----------------------------------------------
if(MSI)
  set(msi "${PACKAGES}/${MSI}")
  require_package("${msi}")
  run("${MSIEXTRACT}" --directory "${WORK_DIR}/msi" "${msi}")
  file(GLOB_RECURSE msi_notices "${WORK_DIR}/msi/*/THIRD-PARTY-NOTICES")
  if(NOT msi_notices)
    set(msi_notices "${WORK_DIR}/msi/THIRD-PARTY-NOTICES")
  endif()
  check_notices("${MSI}" "${msi_notices}")
endif()
