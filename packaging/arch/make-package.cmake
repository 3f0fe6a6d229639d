# How the Arch Linux package is made: by cpack, once it has packed the
# archive (from-archive.cmake), and again by the test, elsewhere.
#
# makepkg refuses to run as root: root runs it as the user nobody
# (setpriv), in a scratch folder of that user's, since the build tree may
# lie where nobody cannot reach.  It runs with an environment of its own
# (env -i) and this folder's makepkg.conf, never the builder's settings.
# build-package.sh says what is done to the package to make its bytes
# the same for every builder.

# fill_arch_pkgbuild(NAME <name> ARCHIVE <file> PKGBUILD <file> VERSION <v>
#   RELEASE <n> ARCHITECTURE <arch> SUMMARY <text> LICENSES <spdx>...):
# writes PKGBUILD, the PKGBUILD kept here (PKGBUILD.in) filled in for
# ARCHIVE, the release's archive, whose SHA-256 it carries.
function(fill_arch_pkgbuild)
  # ARCH_<keyword>, as PKGBUILD.in names what it is filled in with.
  cmake_parse_arguments(PARSE_ARGV 0 ARCH ""
    "NAME;ARCHIVE;PKGBUILD;VERSION;RELEASE;ARCHITECTURE;SUMMARY" "LICENSES")
  string(REPLACE "'" "'\\''" ARCH_SUMMARY "${ARCH_SUMMARY}")
  list(TRANSFORM ARCH_LICENSES REPLACE "(.+)" "'\\1'")
  list(JOIN ARCH_LICENSES " " ARCH_LICENSES)
  file(SHA256 "${ARCH_ARCHIVE}" ARCH_SHA256)
  # The archive's name says the build's: NAME-VERSION-TARGET.tar.gz.
  cmake_path(GET ARCH_ARCHIVE FILENAME archive_name)
  string(REGEX REPLACE "^${ARCH_NAME}-${ARCH_VERSION}-(.+)\\.tar\\.gz$" "\\1" ARCH_TARGET "${archive_name}")
  if(ARCH_TARGET STREQUAL archive_name)
    message(FATAL_ERROR "${archive_name} is not named ${ARCH_NAME}-${ARCH_VERSION}-TARGET.tar.gz")
  endif()
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/PKGBUILD.in "${ARCH_PKGBUILD}" @ONLY)
endfunction()

# build_arch_package(PKGBUILD <file> ARCHIVE <file> OUTPUT_DIR <dir>
#   FILE_NAME <name> ARCHITECTURE <arch> EPOCH <seconds>
#   PACKAGER <name <address>> [REFUSED <var>]): makepkg builds the package
# FILE_NAME by PKGBUILD from ARCHIVE, fed to it beside the PKGBUILD, dated
# EPOCH; it goes into OUTPUT_DIR with its checksum file.  Where makepkg
# fails, the build stops; with REFUSED, var says so instead, and nothing
# is made.
function(build_arch_package)
  cmake_parse_arguments(PARSE_ARGV 0 arg ""
    "PKGBUILD;ARCHIVE;OUTPUT_DIR;FILE_NAME;ARCHITECTURE;EPOCH;PACKAGER;REFUSED" "")
  execute_process(COMMAND mktemp -d OUTPUT_VARIABLE scratch
    OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  cmake_path(GET arg_ARCHIVE FILENAME archive_name)
  file(COPY_FILE "${arg_PKGBUILD}" "${scratch}/PKGBUILD")
  file(COPY_FILE "${arg_ARCHIVE}" "${scratch}/${archive_name}")
  foreach(file IN ITEMS makepkg.conf build-package.sh)
    file(COPY_FILE ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/${file} "${scratch}/${file}")
  endforeach()
  set(as_user "")
  execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(uid STREQUAL "0")
    execute_process(COMMAND chown -R nobody: "${scratch}" COMMAND_ERROR_IS_FATAL ANY)
    set(as_user setpriv --reuid=nobody --regid=nogroup --init-groups)
  endif()
  execute_process(
    COMMAND ${as_user} env -i PATH=/usr/bin:/bin HOME=${scratch} LC_ALL=C.UTF-8 TZ=UTC0
      SOURCE_DATE_EPOCH=${arg_EPOCH} "PACKAGER=${arg_PACKAGER}" CARCH=${arg_ARCHITECTURE}
      bash "${scratch}/build-package.sh" "${scratch}"
    RESULT_VARIABLE status)
  set(made "${scratch}/${arg_FILE_NAME}")
  if(arg_REFUSED)
    set(${arg_REFUSED} FALSE PARENT_SCOPE)
  endif()
  if(NOT status EQUAL 0 OR NOT EXISTS "${made}")
    file(REMOVE_RECURSE "${scratch}")
    if(arg_REFUSED)
      set(${arg_REFUSED} TRUE PARENT_SCOPE)
      return()
    endif()
    message(FATAL_ERROR "makepkg could not build ${arg_FILE_NAME} (${status}), as it says above")
  endif()
  set(package "${arg_OUTPUT_DIR}/${arg_FILE_NAME}")
  file(MAKE_DIRECTORY "${arg_OUTPUT_DIR}")
  file(COPY_FILE "${made}" "${package}")
  file(REMOVE_RECURSE "${scratch}")
  file(SHA256 "${package}" hash)
  file(WRITE "${package}.sha256" "${hash}  ${arg_FILE_NAME}\n")
endfunction()
