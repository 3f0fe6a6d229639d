# The Windows installer, under wine in a prefix of its own: it installs the
# build's files into Program Files and its bin folder on the system PATH,
# where a new command prompt finds the program; a newer version replaces it
# and an older one refuses to; uninstalling leaves no file, no folder and
# no PATH entry behind.
#
# cmake -D BUILD_DIR=... -D CONFIG=... -D WORK_DIR=... -D PACKAGES=...
#       -D "EMULATOR=..." -D "EMULATOR_PREPARE=..." -D "EMULATOR_SETTLE=..."
#       -D "EMULATOR_PERSIST=..." -D "EMULATOR_STOP=..." -D "EMULATOR_CHECK=..."
#       -D BANNER=...
#       -D "FILES=bin/class-banner.exe;..." -D BINDIR=bin
#       -D DOCDIR=share/doc/class-banner -D PRODUCT=class-banner
#       -D PACKAGE=class-banner-1.0.0-windows-x86_64 -D VERSION=1.0.0
#       -P check-installer.cmake

cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/../package-helpers.cmake)

# The toolchain's wine commands, with a prefix of its own for these runs,
# whose server keeps its directory in WORK_DIR too.
set(prefix "${WORK_DIR}/wineprefix")
foreach(command IN ITEMS EMULATOR EMULATOR_PREPARE EMULATOR_SETTLE EMULATOR_PERSIST
    EMULATOR_STOP EMULATOR_CHECK)
  list(TRANSFORM ${command} REPLACE "^(WINEPREFIX|PREFIX)=.*" "\\1=${prefix}"
    OUTPUT_VARIABLE ${command})
  list(TRANSFORM ${command} REPLACE "^SERVER_DIR=.*" "SERVER_DIR=${WORK_DIR}/wineserver"
    OUTPUT_VARIABLE ${command})
endforeach()

# A server that an interrupted run left behind would lose its prefix
# under it; stop it first.
if(EMULATOR_STOP)
  run(${EMULATOR_STOP})
endif()
file(REMOVE_RECURSE "${WORK_DIR}")

# The release's installer, which cpack made beside the archive with its
# checksum file, and nothing else: no description of the build.
set(release_msi "${PACKAGES}/${PACKAGE}.msi")
require_package("${release_msi}")
check_checksum_file("${release_msi}")
directory_entries(strays "${PACKAGES}")
list(FILTER strays INCLUDE REGEX "\\.json")
if(strays)
  message(SEND_ERROR "cpack left [${strays}] beside the packages")
endif()

# A newer version of the same build, to upgrade to, made as the release
# is.  Naming the component leaves the install_manifest.txt of the
# developer's own install alone.
string(REGEX MATCH "[0-9]+$" patch "${VERSION}")
math(EXPR patch "${patch} + 1")
string(REGEX REPLACE "[0-9]+$" "${patch}" newer_version "${VERSION}")
string(REPLACE "${VERSION}" "${newer_version}" newer_package "${PACKAGE}")
run("${CMAKE_CPACK_COMMAND}" --config "${BUILD_DIR}/CPackConfig.cmake" -G External
  -C "${CONFIG}" -B "${WORK_DIR}/newer" -D "CPACK_OUTPUT_FILE_PREFIX=${WORK_DIR}/newer/out"
  -D "CPACK_PACKAGE_VERSION=${newer_version}" -D "CPACK_PACKAGE_FILE_NAME=${newer_package}"
  -D "CPACK_INSTALL_CMAKE_PROJECTS=${BUILD_DIR}\;${PRODUCT}\;Unspecified\;/")
set(newer_msi "${WORK_DIR}/newer/out/${newer_package}.msi")
check_checksum_file("${newer_msi}")
# The files that cpack staged for it: the build's installed files.
directory_entries(systems "${WORK_DIR}/newer/_CPack_Packages")
set(staging "")
foreach(system IN LISTS systems)
  set(candidate "${WORK_DIR}/newer/_CPack_Packages/${system}/External/${newer_package}")
  if(IS_DIRECTORY "${candidate}")
    set(staging "${candidate}")
  endif()
endforeach()

set(wine_command ${EMULATOR})
if(NOT wine_command MATCHES "(^|;)WINEPREFIX=")
  message(FATAL_ERROR "the emulator command sets no WINEPREFIX: ${EMULATOR}")
endif()

# wine(ARGUMENT...): run a Windows program of wine's, in the folder
# "elsewhere", which holds nothing.  Sets wine_out to its standard output,
# wine_hex to the same bytes in hexadecimal, wine_err to its standard
# error and wine_status to its exit status.  The output goes to files: the
# processes that wine starts beside a program keep pipes open for seconds
# after it has ended.
set(elsewhere "${WORK_DIR}/elsewhere")
file(MAKE_DIRECTORY "${elsewhere}")
function(wine)
  execute_process(COMMAND ${wine_command} ${ARGN} WORKING_DIRECTORY "${elsewhere}"
    OUTPUT_FILE "${WORK_DIR}/out" ERROR_FILE "${WORK_DIR}/err"
    RESULT_VARIABLE status TIMEOUT 120)
  file(READ "${WORK_DIR}/out" out)
  file(READ "${WORK_DIR}/out" hex HEX)
  file(READ "${WORK_DIR}/err" err)
  set(wine_out "${out}" PARENT_SCOPE)
  set(wine_hex "${hex}" PARENT_SCOPE)
  set(wine_err "${err}" PARENT_SCOPE)
  set(wine_status "${status}" PARENT_SCOPE)
endfunction()

# A new prefix talks about itself while wine sets it up.
if(EMULATOR_PREPARE)
  run(${EMULATOR_PREPARE})
endif()
wine(wineboot --init)
if(NOT wine_status EQUAL 0)
  message(FATAL_ERROR "wine could not set up ${prefix} (${wine_status}):\n${wine_err}")
endif()
if(EMULATOR_SETTLE)
  run(${EMULATOR_SETTLE})
endif()
# One server for all that follows, as for the suite (the target's file);
# stopped at the end, or by the installer-stop-emulator test if this one
# stops early.
if(EMULATOR_PERSIST)
  run(${EMULATOR_PERSIST})
endif()
if(EMULATOR_CHECK)
  # Where it does not apply, the check says why, and succeeds.
  execute_process(COMMAND ${EMULATOR_CHECK} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "wine's server for ${prefix} is not in the build tree")
  endif()
endif()

# msiexec(ACTION MSI EXPECT_SUCCESS): msiexec /ACTION MSI /qn, which must
# succeed, or fail if EXPECT_SUCCESS is false.
function(msiexec action msi expect_success)
  string(REPLACE "/" "\\" windows_path "Z:${msi}")
  wine(msiexec /${action} "${windows_path}" /qn)
  cmake_path(GET msi FILENAME name)
  if(expect_success AND NOT wine_status EQUAL 0)
    message(SEND_ERROR "msiexec /${action} ${name} failed (${wine_status}):\n${wine_err}")
  elseif(NOT expect_success AND wine_status EQUAL 0)
    message(SEND_ERROR "msiexec /${action} ${name} should have failed, and succeeded")
  else()
    message(STATUS "msiexec /${action} ${name}: ${wine_status}")
  endif()
endfunction()

# reg_query(OUT_VAR KEY ARGUMENT...): wine's `reg query KEY ARGUMENT...`.
function(reg_query out_var key)
  wine(reg query "${key}" ${ARGN})
  if(NOT wine_status EQUAL 0)
    message(FATAL_ERROR "reg query ${key} ${ARGN} failed (${wine_status}):\n${wine_err}")
  endif()
  string(REPLACE "\r" "" out "${wine_out}")
  set(${out_var} "${out}" PARENT_SCOPE)
endfunction()

# products(OUT_VAR): the products installed, by their codes.
set(uninstall_key "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall")
function(products out_var)
  reg_query(listing "${uninstall_key}")
  string(REGEX MATCHALL "\\\\{[-0-9A-F]+}\n" codes "${listing}")
  list(TRANSFORM codes REPLACE "[\\\\\n]" "")
  list(SORT codes)
  set(${out_var} "${codes}" PARENT_SCOPE)
endfunction()

# added_products(OUT_VAR): the products installed now that were not at the
# start (before).
function(added_products out_var)
  products(codes)
  if(before)
    list(REMOVE_ITEM codes ${before})
  endif()
  set(${out_var} "${codes}" PARENT_SCOPE)
endfunction()

# path_entries(OUT_VAR): the system PATH's entries, in lower case and
# without a trailing backslash, leaving out empty ones.
set(install_dir "${prefix}/drive_c/Program Files/${PRODUCT}")
string(TOLOWER "c:\\program files\\${PRODUCT}\\bin" bin_folder)
function(path_entries out_var)
  reg_query(listing
    "HKLM\\SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment" /v Path)
  if(NOT listing MATCHES "\n +Path +REG_[A-Z_]+ +([^\n]*)\n")
    message(FATAL_ERROR "cannot read the system PATH from:\n${listing}")
  endif()
  string(TOLOWER "${CMAKE_MATCH_1}" entries)
  message(STATUS "PATH: ${entries}")
  list(TRANSFORM entries REPLACE "\\\\$" "")
  list(REMOVE_ITEM entries "")
  set(${out_var} "${entries}" PARENT_SCOPE)
endfunction()

# Where each installed file should land, and the file cpack staged for it.
set(expected_files "")
set(program "")
foreach(file IN LISTS FILES)
  cmake_path(GET file PARENT_PATH parent)
  cmake_path(GET file FILENAME name)
  if(parent STREQUAL BINDIR)
    set(target "bin/${name}")
    if(name MATCHES "[.]exe$")
      cmake_path(GET name STEM program)
    endif()
  elseif(parent STREQUAL DOCDIR)
    set(target "doc/${name}")
  else()
    message(FATAL_ERROR "the installer has no place for ${file}")
  endif()
  list(APPEND expected_files "${target}")
  set(staged_${target} "${staging}/${file}")
endforeach()

# check_installed(WHEN): the build's files, byte for byte, in Program
# Files, and its bin folder once at the end of the system PATH.
function(check_installed when)
  check_installed_set("${when}, the installer" "${install_dir}" ${expected_files})
  foreach(file IN LISTS expected_files)
    if(EXISTS "${install_dir}/${file}")
      execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files
        "${staged_${file}}" "${install_dir}/${file}" RESULT_VARIABLE differ)
      if(differ)
        message(SEND_ERROR "${when}: ${file} is not the file the build installs")
      endif()
    endif()
  endforeach()
  path_entries(entries)
  set(expected ${path_before} ${bin_folder})
  if(NOT "${entries}" STREQUAL "${expected}")
    message(SEND_ERROR "${when}: the system PATH is [${entries}], expected [${expected}]")
  endif()
endfunction()

# check_found_on_path(WHEN): a new command prompt, started in another
# folder, finds the program on PATH and runs it.
function(check_found_on_path when)
  wine(cmd /c ${program})
  file(READ "${BANNER}" expected HEX)
  if(NOT wine_status EQUAL 0 OR NOT wine_hex STREQUAL expected OR NOT wine_err STREQUAL "")
    message(SEND_ERROR "${when}: cmd /c ${program}, started in another folder, "
      "exited ${wine_status}, expected 0\n"
      "standard output: expected ${expected}, got ${wine_hex}\n"
      "standard error: expected nothing, got ${wine_err}")
  endif()
endfunction()

# check_removed(WHEN): nothing of the program is left.
function(check_removed when)
  if(EXISTS "${install_dir}")
    directory_entries(left "${install_dir}" RECURSE)
    message(SEND_ERROR "${when}: Program Files\\${PRODUCT} is still there, holding [${left}]")
  endif()
  path_entries(entries)
  if(NOT "${entries}" STREQUAL "${path_before}")
    message(SEND_ERROR "${when}: the system PATH is [${entries}], expected [${path_before}]")
  endif()
endfunction()

# check_products(WHEN EXPECTED...): the products installed.
function(check_products when)
  products(installed)
  set(expected ${ARGN})
  list(SORT expected)
  if(NOT "${installed}" STREQUAL "${expected}")
    message(SEND_ERROR "${when}: the installed products are [${installed}], "
      "expected [${expected}]")
  endif()
endfunction()

products(before)
path_entries(path_before)

msiexec(i "${release_msi}" TRUE)
check_installed("after installing ${PACKAGE}")
check_found_on_path("after installing ${PACKAGE}")
added_products(installed)
list(LENGTH installed count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "installing ${PACKAGE} added ${count} products: [${installed}]")
endif()
set(release_product ${installed})

msiexec(x "${release_msi}" TRUE)
check_removed("after uninstalling ${PACKAGE}")
check_products("after uninstalling ${PACKAGE}" ${before})

msiexec(i "${release_msi}" TRUE)
msiexec(i "${newer_msi}" TRUE)
# Not check_found_on_path: when wine takes the last entry out of PATH, it
# leaves its separator, and the next install appends after an empty entry,
# at which wine's cmd stops looking.
check_installed("after upgrading to ${newer_package}")
added_products(installed)
list(LENGTH installed count)
if(NOT count EQUAL 1 OR installed STREQUAL release_product)
  message(SEND_ERROR "after upgrading to ${newer_package} the products are [${installed}], "
    "expected the newer one alone instead of ${release_product}")
endif()
set(newer_product ${installed})

msiexec(i "${release_msi}" FALSE)
check_products("after trying to downgrade to ${PACKAGE}" ${before} ${newer_product})

msiexec(x "${newer_msi}" TRUE)
check_removed("after uninstalling ${newer_package}")
check_products("after uninstalling ${newer_package}" ${before})

if(EMULATOR_STOP)
  run(${EMULATOR_STOP})
endif()
