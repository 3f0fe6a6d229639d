# The Arch Linux package that makepkg made (see arch.cmake): its checksum
# file; its entries owned by root with ordinary modes and the commit's
# time, sorted by name, exactly the installed files and the license where
# Arch keeps licenses (namcap, Arch's linter, is not in Debian: these are
# its checks of the file list and the permissions); its fields, and no
# trace of who built it, where, or when but the commit's time.  Built
# again from its PKGBUILD and the archive, elsewhere, it is the same
# bytes; from a changed archive, makepkg refuses it.  Installed with
# pacman into a scratch root, its program prints the banner, pacman -Qkk
# finds nothing altered and lists exactly its files, and pacman -R leaves
# none of them; a copy changed in one byte, pacman refuses.
#
# cmake -D PACKAGES=... -D WORK_DIR=... -D PACKAGE=... -D VERSION=... -D RELEASE=...
#       -D ARCH=... -D ARCH_FILE=... -D ARCHIVE=... -D PACKAGER=... -D SUMMARY=...
#       -D PKGBUILD=... -D PACMAN=... -D "FILES=bin/class-banner;..." -D EPOCH=...
#       -D EXPECTED=banner.out -D "EMULATOR=..." -D BUILD_DIR=... -D SOURCE_DIR=...
#       -D ELF_MACHINE=... -D ELF_CLASS=... -D ELF_BYTE_ORDER=... -P check-arch.cmake

cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/../package-helpers.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/make-package.cmake)
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")

set(package "${PACKAGES}/${ARCH_FILE}")
require_package("${package}")
check_checksum_file("${package}")

# What the package holds: its own three files, and the installed files
# under usr/ with the license where Arch looks for it.
list(GET FILES 0 program)
set(license_file share/licenses/${PACKAGE}/LICENSE)
set(expected_files ${FILES} ${license_file})
check_entries("${package}" "${EPOCH}" entries "${program}")
set(expected_entries ${expected_files})
list(TRANSFORM expected_entries PREPEND usr/)
check_installed_set("the Arch Linux package" "${WORK_DIR}/unpacked"
  .BUILDINFO .MTREE .PKGINFO ${expected_entries})
check_elf_header("${WORK_DIR}/unpacked/usr/${program}")
file(SHA256 "${WORK_DIR}/unpacked/usr/share/doc/${PACKAGE}/LICENSE" doc_license)
set(arch_license "")
if(EXISTS "${WORK_DIR}/unpacked/usr/${license_file}")
  file(SHA256 "${WORK_DIR}/unpacked/usr/${license_file}" arch_license)
endif()
if(NOT arch_license STREQUAL doc_license)
  message(SEND_ERROR "/usr/${license_file} is not the LICENSE that the other packages carry")
endif()

# The fields, as makepkg writes them: "key = value", one a line.
file(READ "${WORK_DIR}/unpacked/.PKGINFO" fields.PKGINFO)
file(READ "${WORK_DIR}/unpacked/.BUILDINFO" fields.BUILDINFO)
message(STATUS ".PKGINFO:\n${fields.PKGINFO}.BUILDINFO:\n${fields.BUILDINFO}")
file(SHA256 "${PKGBUILD}" pkgbuild_hash)
# file key value, as a regular expression
set(expected_fields
  .PKGINFO pkgname "${PACKAGE}"
  .PKGINFO pkgver "${VERSION}-${RELEASE}"
  .PKGINFO pkgdesc "${SUMMARY}"
  .PKGINFO builddate "${EPOCH}"
  .PKGINFO packager "${PACKAGER}"
  .PKGINFO arch "${ARCH}"
  .PKGINFO license "MIT"
  .BUILDINFO pkgbuild_sha256sum "${pkgbuild_hash}"
  .BUILDINFO packager "${PACKAGER}"
  .BUILDINFO builddate "${EPOCH}"
  .BUILDINFO builddir "/build"
  .BUILDINFO startdir "/startdir")
while(expected_fields)
  list(POP_FRONT expected_fields file key value)
  string(FIND "${fields${file}}" "\n${key} = ${value}\n" found)
  if(found EQUAL -1)
    message(SEND_ERROR "${file} has no line '${key} = ${value}'")
  endif()
endwhile()
# No path but Arch's build folders', no user, no host.
cmake_host_system_information(RESULT host QUERY HOSTNAME)
execute_process(COMMAND id -un OUTPUT_VARIABLE user OUTPUT_STRIP_TRAILING_WHITESPACE)
foreach(file IN ITEMS .PKGINFO .BUILDINFO)
  file(STRINGS "${WORK_DIR}/unpacked/${file}" lines)
  foreach(line IN LISTS lines)
    if(line MATCHES "/" AND NOT line MATCHES "^(builddir = /build|startdir = /startdir|# using fakeroot version .*)$")
      message(SEND_ERROR "${file} names a path: ${line}")
    endif()
    foreach(word IN ITEMS "${host}" "${user}")
      if(word AND NOT word STREQUAL "root" AND line MATCHES "(^| )${word}($| )")
        message(SEND_ERROR "${file} names the builder's ${word}: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()

# Built again by the PKGBUILD, from the archive as published: the same
# bytes, though makepkg works in a folder of another name, under this
# test's umask.  From the archive changed in one byte, makepkg refuses
# it: the PKGBUILD checks the archive's SHA-256.
set(again "${WORK_DIR}/again")
build_arch_package(PKGBUILD "${PKGBUILD}" ARCHIVE "${PACKAGES}/${ARCHIVE}" OUTPUT_DIR "${again}"
  FILE_NAME ${ARCH_FILE} ARCHITECTURE ${ARCH} EPOCH ${EPOCH} PACKAGER "${PACKAGER}")
file(SHA256 "${again}/${ARCH_FILE}" again_hash)
file(SHA256 "${package}" package_hash)
if(NOT again_hash STREQUAL package_hash)
  message(SEND_ERROR "built again, ${ARCH_FILE} is not the same bytes")
else()
  message(STATUS "built again elsewhere: the same bytes")
endif()

# change_byte(FILE COPY): COPY is FILE with its middle byte changed.
function(change_byte file copy)
  file(COPY_FILE "${file}" "${copy}")
  file(SIZE "${file}" size)
  math(EXPR middle "${size} / 2")
  file(READ "${file}" byte OFFSET ${middle} LIMIT 1 HEX)
  set(other 00)
  if(byte STREQUAL "00")
    set(other ff)
  endif()
  execute_process(
    COMMAND bash -c [[printf "\x$1" | dd of="$2" bs=1 seek="$3" conv=notrunc status=none]]
      change-byte ${other} "${copy}" ${middle}
    COMMAND_ERROR_IS_FATAL ANY)
  file(SHA256 "${file}" before)
  file(SHA256 "${copy}" after)
  if(before STREQUAL after)
    message(FATAL_ERROR "could not change a byte of ${copy}")
  endif()
endfunction()
file(MAKE_DIRECTORY "${WORK_DIR}/changed")
change_byte("${PACKAGES}/${ARCHIVE}" "${WORK_DIR}/changed/${ARCHIVE}")
build_arch_package(PKGBUILD "${PKGBUILD}" ARCHIVE "${WORK_DIR}/changed/${ARCHIVE}"
  OUTPUT_DIR "${WORK_DIR}/changed/out" FILE_NAME ${ARCH_FILE} ARCHITECTURE ${ARCH}
  EPOCH ${EPOCH} PACKAGER "${PACKAGER}" REFUSED refused)
if(NOT refused)
  message(SEND_ERROR "makepkg built the package from a changed archive")
else()
  message(STATUS "makepkg refuses a changed archive")
endif()

# pacman, with a configuration of the test's own, works in the test's
# folder alone: its root, database, cache, keyring, hooks and log, none
# of the system's.  It installs as root alone: an ordinary user runs it
# in a user namespace of its own (see arch.cmake).
execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
set(as_root "")
if(NOT uid STREQUAL "0")
  set(as_root unshare --user --map-root-user)
endif()
file(WRITE "${WORK_DIR}/pacman.conf" "\
[options]
Architecture = ${ARCH}
SigLevel = Never
LocalFileSigLevel = Never
")
# pacman_in(ROOT OUTPUT_VAR STATUS_VAR ARGUMENT...): pacman in the scratch
# root ROOT, its output and exit status.
function(pacman_in root output_var status_var)
  foreach(dir IN ITEMS root/var/lib/pacman cache gnupg hooks)
    file(MAKE_DIRECTORY "${root}/${dir}")
  endforeach()
  execute_process(
    COMMAND ${as_root} env LC_ALL=C.UTF-8 --unset=LANGUAGE "${PACMAN}" --config "${WORK_DIR}/pacman.conf"
      --root "${root}/root" --dbpath "${root}/root/var/lib/pacman" --cachedir "${root}/cache"
      --gpgdir "${root}/gnupg" --hookdir "${root}/hooks" --logfile "${root}/pacman.log"
      --noconfirm ${ARGN}
    OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
  message(STATUS "pacman ${ARGN}:\n${output}")
  set(${output_var} "${output}" PARENT_SCOPE)
  set(${status_var} ${status} PARENT_SCOPE)
endfunction()

set(scratch "${WORK_DIR}/pacman")
set(root "${scratch}/root")
pacman_in("${scratch}" output status -U "${package}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "pacman -U could not install ${ARCH_FILE}")
endif()
check_installed_set("the Arch Linux package" "${root}/usr" ${expected_files})
check_runs("the installed program" "${EXPECTED}" ${EMULATOR} "${root}/usr/${program}")
pacman_in("${scratch}" output status -Qkk ${PACKAGE})
if(NOT status EQUAL 0 OR NOT output MATCHES "(^|\n)${PACKAGE}: [0-9]+ total files, 0 altered files\n")
  message(SEND_ERROR "pacman -Qkk finds the installed files altered (${status})")
endif()
pacman_in("${scratch}" output status -Qlq ${PACKAGE})
string(REGEX MATCHALL "[^\n]+" listed "${output}")
list(FILTER listed EXCLUDE REGEX "/$")
set(expected_listed ${expected_files})
list(TRANSFORM expected_listed PREPEND "${root}/usr/")
check_same_set("pacman -Ql lists" listed ${expected_listed})
pacman_in("${scratch}" output status -R ${PACKAGE})
if(NOT status EQUAL 0)
  message(SEND_ERROR "pacman -R could not remove ${PACKAGE}")
endif()
directory_entries(left "${root}" RECURSE)
list(FILTER left EXCLUDE REGEX "^var(/lib(/pacman(/.*)?)?)?$")
if(left)
  message(SEND_ERROR "pacman -R left ${left}")
endif()

# A copy changed in one byte: pacman refuses it and installs nothing.
set(scratch "${WORK_DIR}/pacman-changed")
file(MAKE_DIRECTORY "${scratch}")
change_byte("${package}" "${scratch}/${ARCH_FILE}")
pacman_in("${scratch}" output status -U "${scratch}/${ARCH_FILE}")
directory_entries(installed "${scratch}/root" RECURSE)
list(FILTER installed EXCLUDE REGEX "^var(/lib(/pacman(/.*)?)?)?$")
if(status EQUAL 0 OR installed)
  message(SEND_ERROR "pacman -U took a copy of ${ARCH_FILE} changed in one byte (${status}), and installed [${installed}]")
else()
  message(STATUS "pacman -U refuses a copy changed in one byte")
endif()
