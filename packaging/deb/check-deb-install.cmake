# The Debian package installs with dpkg: class-banner is then on PATH and
# prints the banner, man finds its page, and purging it leaves none of its
# files behind.  Run as root in a throwaway copy of the system
# (in-throwaway-root.sh, see deb.cmake); a package of that name installed
# there already is left alone.
#
# cmake -D PACKAGES=... -D PACKAGE=... -D VERSION=... -D ARCH=...
#       -D "FILES=bin/class-banner;..." -D EXPECTED=banner.out -D BASH=...
#       -P check-deb-install.cmake

cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/../package-helpers.cmake)

# installed(VAR): whether dpkg has the package installed, or any trace of it.
function(installed var)
  execute_process(COMMAND dpkg-query --show --showformat=\${db:Status-Status} ${PACKAGE}
    OUTPUT_VARIABLE state RESULT_VARIABLE status ERROR_QUIET)
  if(status EQUAL 0 AND NOT state STREQUAL "not-installed")
    set(${var} TRUE PARENT_SCOPE)
  else()
    set(${var} FALSE PARENT_SCOPE)
  endif()
endfunction()

installed(before)
if(before)
  message(FATAL_ERROR "${PACKAGE} is installed on this system already; "
    "the test would replace and purge it, so it stops (dpkg --purge ${PACKAGE} first)")
endif()

set(deb "${PACKAGES}/${PACKAGE}_${VERSION}_${ARCH}.deb")
run(dpkg --install "${deb}")

execute_process(COMMAND sh -c "command -v ${PACKAGE}" OUTPUT_VARIABLE found
  OUTPUT_STRIP_TRAILING_WHITESPACE)
list(GET FILES 0 program)
if(NOT found STREQUAL "/usr/${program}")
  message(SEND_ERROR "the shell finds '${found}' for ${PACKAGE}, not /usr/${program}")
endif()
check_runs("the installed program" "${EXPECTED}" env "${PACKAGE}")

execute_process(COMMAND man -w ${PACKAGE} OUTPUT_VARIABLE page RESULT_VARIABLE status
  OUTPUT_STRIP_TRAILING_WHITESPACE)
set(man_page ${FILES})
list(FILTER man_page INCLUDE REGEX "^share/man/")
if(NOT status EQUAL 0 OR NOT page STREQUAL "/usr/${man_page}")
  message(SEND_ERROR "man -w ${PACKAGE} finds '${page}' (status ${status}), not /usr/${man_page}")
endif()

# What dpkg installed, to look for after the purge.
execute_process(COMMAND dpkg-query --listfiles ${PACKAGE} OUTPUT_VARIABLE listed)
string(REGEX MATCHALL "[^\n]+" listed "${listed}")
set(package_files "")
foreach(path IN LISTS listed)
  if(NOT IS_DIRECTORY "${path}")
    list(APPEND package_files "${path}")
  endif()
endforeach()
set(expected ${FILES})
list(TRANSFORM expected PREPEND /usr/)
list(SORT expected)
list(SORT package_files)
if(NOT package_files STREQUAL expected)
  message(SEND_ERROR "dpkg installed ${package_files}, expected ${expected}")
endif()

run(dpkg --purge ${PACKAGE})
installed(after)
if(after)
  message(SEND_ERROR "dpkg --purge left ${PACKAGE} in dpkg's database")
endif()
foreach(path IN LISTS package_files)
  if(EXISTS "${path}" OR IS_SYMLINK "${path}")
    message(SEND_ERROR "${path} is still there after dpkg --purge ${PACKAGE}")
  endif()
endforeach()
