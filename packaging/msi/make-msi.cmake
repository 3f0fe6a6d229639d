# The Windows installer, class-banner-<version>-windows-x86_64.msi: run by
# cpack's External generator once it has installed the build into its
# staging folder, the same files as the zip's.  It installs per machine
# into Program Files\class-banner, the program in bin, which it appends to
# the system PATH, and the documents in doc; a newer version replaces an
# older one, and uninstalling removes all of it, PATH entry included.
#
# wixl builds it from installer.wxs.in; msibuild adds the PATH entry,
# which Debian 12's wixl cannot express, and which later ones would give a
# random key.  Two builds of one commit give the same bytes: every code is
# fixed or derived from the version or the package itself, and every time
# is the commit's.

# Written once: every version of class-banner has it, so that each
# replaces the one before.  Never change it.
set(upgrade_code "{6DD8E76D-61CC-4C5B-B177-8EB11AEE2B12}")

# uuid(OUT NAME): the name-based (SHA-1) UUID of NAME in the upgrade code's
# namespace, braced and in capitals as Windows Installer writes GUIDs.
function(uuid out name)
  string(REGEX REPLACE "[{}]" "" namespace "${upgrade_code}")
  string(UUID value NAMESPACE ${namespace} NAME "${name}" TYPE SHA1 UPPER)
  set(${out} "{${value}}" PARENT_SCOPE)
endfunction()

# run(COMMAND...): run it in the installer's folder, and stop if it fails.
function(run)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY "${CPACK_TOPLEVEL_DIRECTORY}"
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "failed (${status}): ${ARGN}")
  endif()
endfunction()

set(epoch ${CPACK_CLASS_BANNER_SOURCE_DATE_EPOCH})
set(staging "${CPACK_TEMPORARY_DIRECTORY}")
set(name "${CPACK_PACKAGE_FILE_NAME}")
set(msi "${CPACK_TOPLEVEL_DIRECTORY}/${name}.msi")

# The product code changes with every version and platform, as a major
# upgrade needs, and is the same for every build of one.
uuid(product_code "ProductCode ${name}")
# The folders' components (see installer.wxs.in), then the files'.
set(component_refs "")
foreach(folder IN ITEMS INSTALLDIR BINDIR DOCDIR)
  uuid(${folder}_guid "Component ${folder}")
  string(APPEND component_refs "      <ComponentRef Id=\"${folder}_folder\"/>\n")
endforeach()

# Every installed file goes in: the programs into bin, the documents into
# doc.  A file installed anywhere else stops the build rather than going
# missing from the installer.  Each file is a component of its own, whose
# GUID wixl derives from the file's installed path.
set(BINDIR_components "")
set(DOCDIR_components "")
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/Directories.cmake)
directory_entries(entries "${staging}" RECURSE)
set(files "")
foreach(entry IN LISTS entries)
  if(NOT IS_DIRECTORY "${staging}/${entry}")
    list(APPEND files "${entry}")
  endif()
endforeach()
cmake_path(RELATIVE_PATH staging BASE_DIRECTORY "${CPACK_TOPLEVEL_DIRECTORY}"
  OUTPUT_VARIABLE staging_from_wxs)
set(ids "")
foreach(file IN LISTS files)
  cmake_path(GET file PARENT_PATH parent)
  if(parent STREQUAL CPACK_CLASS_BANNER_BINDIR)
    set(folder BINDIR)
  elseif(parent STREQUAL CPACK_CLASS_BANNER_DOCDIR)
    set(folder DOCDIR)
  else()
    message(FATAL_ERROR "The build installs ${file}, and the Windows installer "
      "has no place for it: only ${CPACK_CLASS_BANNER_BINDIR}/ and "
      "${CPACK_CLASS_BANNER_DOCDIR}/ go in (packaging/msi/make-msi.cmake).")
  endif()
  string(MAKE_C_IDENTIFIER "${file}" id)
  if(id IN_LIST ids)
    message(FATAL_ERROR "Two installed files have the installer identifier ${id}")
  endif()
  list(APPEND ids ${id})
  # wixl looks for a relative source beside the .wxs file.
  string(APPEND ${folder}_components
    "            <Component Id=\"c_${id}\" Guid=\"*\" Win64=\"yes\">\n"
    "              <File Id=\"f_${id}\" Source=\"${staging_from_wxs}/${file}\" KeyPath=\"yes\"/>\n"
    "            </Component>\n")
  string(APPEND component_refs "      <ComponentRef Id=\"c_${id}\"/>\n")
endforeach()
foreach(text IN ITEMS BINDIR_components DOCDIR_components component_refs)
  string(REGEX REPLACE "\n$" "" ${text} "${${text}}")
endforeach()
configure_file(${CMAKE_CURRENT_LIST_DIR}/installer.wxs.in
  "${CPACK_TOPLEVEL_DIRECTORY}/${name}.wxs" @ONLY)

# The cabinet keeps each file's modification time, as local time, and the
# summary information the clock's time at the build: both become the
# commit's.  faketime freezes the clock; stat() is left alone, so that the
# files' own times, set here, are the ones that count.
list(TRANSFORM files PREPEND "${staging}/" OUTPUT_VARIABLE paths)
run(touch --no-dereference --date=@${epoch} -- ${paths})
set(ENV{SOURCE_DATE_EPOCH} ${epoch})
string(TIMESTAMP frozen_clock "%Y-%m-%d %H:%M:%S" UTC)
run("${CMAKE_COMMAND}" -E env TZ=UTC0 LC_ALL=C.UTF-8 NO_FAKE_STAT=1
  "${CPACK_CLASS_BANNER_FAKETIME}" -f "${frozen_clock}"
  "${CPACK_CLASS_BANNER_WIXL}" --arch x64 --output "${msi}" "${name}.wxs")

# PATH: append BINDIR to the system's PATH on install, while BINDIR's
# component is installed, and take it out again on uninstall ("=-*": set on
# install, remove on uninstall, system-wide).  The actions that do it come
# at Windows Installer's standard places in the sequence; a wixl that
# already scheduled them loses its rows first.
file(WRITE "${CPACK_TOPLEVEL_DIRECTORY}/Environment.idt"
  "Environment\tName\tValue\tComponent_\n"
  "s72\tl255\tL255\ts72\n"
  "Environment\tEnvironment\n"
  "PATH\t=-*PATH\t[~];[BINDIR]\tBINDIR_folder\n")
run("${CPACK_CLASS_BANNER_MSIBUILD}" "${msi}" -i Environment.idt
  -q "DELETE FROM `InstallExecuteSequence` WHERE `Action` = 'RemoveEnvironmentStrings' OR `Action` = 'WriteEnvironmentStrings'"
  -q "INSERT INTO `InstallExecuteSequence` (`Action`, `Sequence`) VALUES ('RemoveEnvironmentStrings', 3300)"
  -q "INSERT INTO `InstallExecuteSequence` (`Action`, `Sequence`) VALUES ('WriteEnvironmentStrings', 5200)")

# The package code, which wixl draws at random, names this package's bytes:
# it is derived from the package made with a code of zeros.
function(set_package_code code)
  # Not through run(): the template's semicolon would split it in two.
  execute_process(
    COMMAND "${CPACK_CLASS_BANNER_MSIBUILD}" "${msi}"
      -s "${CPACK_PACKAGE_NAME} ${CPACK_PACKAGE_VERSION}" "${CPACK_PACKAGE_VENDOR}" "x64;1033" "${code}"
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "msibuild could not set the package code of ${msi} (${status})")
  endif()
endfunction()
set_package_code("{00000000-0000-0000-0000-000000000000}")
file(SHA256 "${msi}" hash)
uuid(package_code "Package ${hash}")
set_package_code("${package_code}")

# Copied out here, not by cpack (see at-pack.cmake).
file(MAKE_DIRECTORY "${CPACK_CLASS_BANNER_INSTALLER_DIR}")
file(COPY_FILE "${msi}" "${CPACK_CLASS_BANNER_INSTALLER_DIR}/${name}.msi")
file(SHA256 "${msi}" hash)
file(WRITE "${CPACK_CLASS_BANNER_INSTALLER_DIR}/${name}.msi.sha256" "${hash}  ${name}.msi\n")
message(STATUS "- package: ${CPACK_CLASS_BANNER_INSTALLER_DIR}/${name}.msi and its checksum file")
