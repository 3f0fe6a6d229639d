# The notices are the same whatever language the builder speaks.  GNU ld
# writes the map's headings in the builder's language, and the notices are
# found by reading them: in a scratch build of this target, the program is
# linked and its notices written first in C.UTF-8, then again in a language
# that ld translates its map into, and each notice file of the two, and of
# the build itself, must be the same bytes.  The scratch build's path holds
# a '%', as folders named "100%" do, which ld would expand in the map's
# name were that given whole.
#
# cmake -D SOURCE_DIR=... -D WORK_DIR=... -D NOTICES_DIR=<the build's notices>
#       -D "OUTPUTS=<file in notices/>;..." -D GENERATOR=... -D CONFIG=...
#       -D TOOLCHAIN=<targets/<name>.cmake or ""> -D LINKER=<ld>
#       -D STATIC=<CLASS_BANNER_STATIC> -D SANITIZE=<CLASS_BANNER_SANITIZE>
#       -P check-notices-locale.cmake

cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
set(scratch "${WORK_DIR}/100%/build")
set(c_env LC_ALL=C.UTF-8 --unset=LANGUAGE)

# A language that ld translates into here: Spanish, from the locale if it
# is installed (locales-all), or else through LANGUAGE, which gettext
# honours in C.UTF-8 too.  ld --help shows whether it does.
execute_process(COMMAND ${CMAKE_COMMAND} -E env ${c_env} "${LINKER}" --help
  OUTPUT_VARIABLE c_help RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${LINKER} --help failed (${status})")
endif()
set(foreign_env "")
foreach(candidate IN ITEMS
    "LC_ALL=es_ES.UTF-8;LANG=es_ES.UTF-8;LANGUAGE=es"
    "LC_ALL=C.UTF-8;LANG=C.UTF-8;LANGUAGE=es")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${candidate} "${LINKER}" --help
    OUTPUT_VARIABLE help)
  if(NOT help STREQUAL c_help)
    set(foreign_env ${candidate})
    break()
  endif()
endforeach()
# A linker with no translations at all (Debian 13's MinGW-w64 binutils)
# writes its map in English whatever the language: the builds are compared
# all the same, in Spanish as far as the rest of the toolchain speaks it.
if(NOT foreign_env)
  set(foreign_env "LC_ALL=C.UTF-8;LANG=C.UTF-8;LANGUAGE=es")
  message(STATUS "${LINKER} speaks English in every language tried, so its map cannot "
    "depend on the language here; the scratch build is linked in ${foreign_env}")
else()
  message(STATUS "ld translates in ${foreign_env}")
endif()

set(toolchain "")
if(TOOLCHAIN)
  set(toolchain "-DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN}")
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env ${c_env}
    ${CMAKE_COMMAND} -S "${SOURCE_DIR}" -B "${scratch}" -G "${GENERATOR}" ${toolchain}
      -D CMAKE_BUILD_TYPE=${CONFIG} -D CLASS_BANNER_PACKAGES=ON -D BUILD_TESTING=OFF
      -D CLASS_BANNER_DIST_DIR= -D CMAKE_CROSSCOMPILING_EMULATOR=
      # The build's own link options, which decide what is linked in.
      -D CLASS_BANNER_STATIC=${STATIC} -D CLASS_BANNER_SANITIZE=${SANITIZE}
  OUTPUT_VARIABLE log ERROR_VARIABLE log RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the scratch build did not configure (${status}):\n${log}")
endif()

# build(ENV...): link the program again and write its notices, in ENV.
function(build)
  file(REMOVE "${scratch}/notices/class-banner.map")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${ARGN}
      ${CMAKE_COMMAND} --build "${scratch}" --config ${CONFIG} --target clean
    OUTPUT_QUIET RESULT_VARIABLE status)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${ARGN}
      ${CMAKE_COMMAND} --build "${scratch}" --config ${CONFIG} --target third-party-notices
    OUTPUT_VARIABLE log ERROR_VARIABLE log RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the scratch build failed in ${ARGN} (${status}):\n${log}")
  endif()
endfunction()

build(${c_env})
file(MAKE_DIRECTORY "${WORK_DIR}/c")
foreach(name IN LISTS OUTPUTS)
  file(COPY_FILE "${scratch}/notices/${name}" "${WORK_DIR}/c/${name}")
endforeach()
build(${foreign_env})

set(differ FALSE)
foreach(name IN LISTS OUTPUTS)
  foreach(other IN ITEMS "${scratch}/notices/${name}" "${NOTICES_DIR}/${name}")
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${WORK_DIR}/c/${name}" "${other}"
      RESULT_VARIABLE status)
    if(status EQUAL 0)
      message(STATUS "the same as in C.UTF-8: ${other}")
    else()
      set(differ TRUE)
      message(SEND_ERROR "not the same as in C.UTF-8: ${other}")
    endif()
  endforeach()
endforeach()
if(NOT differ)
  file(REMOVE_RECURSE "${WORK_DIR}")
endif()
