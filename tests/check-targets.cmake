# Every shipped target is its file, targets/<target>.cmake, and the same
# few lines elsewhere, no more and no fewer (HACKING.md, "Add a release
# target"): in CMakePresets.json a configure preset <target> that inherits
# "shipped" (or "shipped-own-tests") and names the file, a build and a test preset of that name on
# it, and a workflow release-<target> of exactly those three steps; in the
# README a row of its downloads.  And no preset and no row names a target
# that has no file: a target left half-added or half-removed fails here,
# before CI, release/workflows or a release build would find it.
#
# cmake -D SOURCE_DIR=... -P check-targets.cmake

cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/helpers.cmake)

set(targets_dir "${SOURCE_DIR}/targets")
directory_entries(entries "${targets_dir}")
set(targets "")
foreach(entry IN LISTS entries)
  if(entry MATCHES "^(.+)\\.cmake$" AND NOT IS_DIRECTORY "${targets_dir}/${entry}")
    list(APPEND targets "${CMAKE_MATCH_1}")
  endif()
endforeach()
if(NOT targets)
  message(FATAL_ERROR "found no target files in ${targets_dir}")
endif()
message(STATUS "targets: ${targets}")

file(READ "${SOURCE_DIR}/CMakePresets.json" presets)

# presets(KIND VAR): VAR is the list of the KIND presets' JSON objects.
function(presets kind var)
  set(objects "")
  string(JSON count LENGTH "${presets}" ${kind})
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    string(JSON object GET "${presets}" ${kind} ${i})
    # The objects hold no semicolon, so a list may carry them.
    string(FIND "${object}" ";" semicolon)
    if(NOT semicolon EQUAL -1)
      message(FATAL_ERROR "a ${kind} entry holds a semicolon, which this check cannot read: ${object}")
    endif()
    list(APPEND objects "${object}")
  endforeach()
  set(${var} "${objects}" PARENT_SCOPE)
endfunction()

# member(VAR OBJECT KEY...): the value at KEY... of OBJECT, or empty.
function(member var object)
  string(JSON value ERROR_VARIABLE error GET "${object}" ${ARGN})
  if(error)
    set(value "")
  endif()
  set(${var} "${value}" PARENT_SCOPE)
endfunction()

# found(KIND NAME FACTS): remember that a KIND preset NAME says FACTS, a
# string compared whole with what a target's preset must say.
function(found kind name facts)
  set(said_${kind}_${name} "${facts}" PARENT_SCOPE)
endfunction()

# fault(MESSAGE...): say what is wrong, and go on to find the rest.
set(faults 0)
function(fault)
  message(SEND_ERROR ${ARGN})
  math(EXPR count "${faults} + 1")
  set(faults ${count} PARENT_SCOPE)
endfunction()

set(named_targets "")
presets(configurePresets configure)
foreach(object IN LISTS configure)
  member(name "${object}" name)
  member(toolchain "${object}" toolchainFile)
  member(inherits "${object}" inherits)
  found(configure "${name}" "inherits ${inherits}, toolchain ${toolchain}")
  if(toolchain MATCHES [[^\${sourceDir}/targets/([^/]+)\.cmake$]])
    list(APPEND named_targets "configure preset ${name}:${CMAKE_MATCH_1}")
  elseif(toolchain)
    fault("the configure preset ${name} names a toolchain file outside targets/: ${toolchain}")
  endif()
endforeach()
presets(buildPresets build)
foreach(object IN LISTS build)
  member(name "${object}" name)
  member(configure_preset "${object}" configurePreset)
  member(targets_built "${object}" targets)
  found(build "${name}" "on ${configure_preset}, building ${targets_built}")
endforeach()
presets(testPresets test)
foreach(object IN LISTS test)
  member(name "${object}" name)
  member(configure_preset "${object}" configurePreset)
  member(inherits "${object}" inherits)
  found(test "${name}" "inherits ${inherits}, on ${configure_preset}")
endforeach()
presets(workflowPresets workflow)
foreach(object IN LISTS workflow)
  member(name "${object}" name)
  string(JSON count LENGTH "${object}" steps)
  set(steps "")
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    member(type "${object}" steps ${i} type)
    member(step "${object}" steps ${i} name)
    string(APPEND steps " ${type} ${step}")
  endforeach()
  found(workflow "${name}" "steps${steps}")
  if(name MATCHES "^release-(.+)$" AND NOT name STREQUAL "release-source")
    list(APPEND named_targets "workflow ${name}:${CMAKE_MATCH_1}")
  endif()
endforeach()

file(STRINGS "${SOURCE_DIR}/README.md" rows REGEX "^\\| `class-banner-<version>-")
foreach(row IN LISTS rows)
  if(row MATCHES "^\\| `class-banner-<version>-([^.`]+)\\.")
    list(APPEND named_targets "README row:${CMAKE_MATCH_1}")
    set(readme_row_${CMAKE_MATCH_1} TRUE)
  endif()
endforeach()

# Each target: its four presets say exactly this, and its README has a row.
foreach(target IN LISTS targets)
  set(toolchain "\${sourceDir}/targets/${target}.cmake")
  # A target that tests its own program and packages alone, what every
  # target shares being tested with the others, inherits shipped-own-tests.
  set(want_configure "inherits shipped, toolchain ${toolchain}")
  if(said_configure_${target} STREQUAL "inherits shipped-own-tests, toolchain ${toolchain}")
    set(want_configure "${said_configure_${target}}")
  endif()
  set(want_build "on ${target}, building ")
  set(want_test "inherits base, on ${target}")
  foreach(kind IN ITEMS configure build test)
    if(NOT DEFINED said_${kind}_${target})
      fault("targets/${target}.cmake has no ${kind} preset ${target}")
    elseif(NOT said_${kind}_${target} STREQUAL want_${kind})
      fault("the ${kind} preset ${target} says '${said_${kind}_${target}}', "
        "not '${want_${kind}}'")
    endif()
  endforeach()
  set(want "steps configure ${target} build ${target} test ${target}")
  if(NOT DEFINED said_workflow_release-${target})
    fault("targets/${target}.cmake has no workflow preset release-${target}")
  elseif(NOT said_workflow_release-${target} STREQUAL want)
    fault("the workflow release-${target} says '${said_workflow_release-${target}}', "
      "not '${want}'")
  endif()
  if(NOT readme_row_${target})
    fault("targets/${target}.cmake has no row in the README's downloads table "
      "(\"| `class-banner-<version>-${target}.…\")")
  endif()
endforeach()

# Whatever names a target names one that has a file.
foreach(item IN LISTS named_targets)
  string(REGEX MATCH "^(.*):([^:]*)$" item "${item}")
  if(NOT CMAKE_MATCH_2 IN_LIST targets)
    fault("the ${CMAKE_MATCH_1} names the target ${CMAKE_MATCH_2}, "
      "and there is no targets/${CMAKE_MATCH_2}.cmake")
  endif()
endforeach()

if(faults)
  message(FATAL_ERROR "${faults} faults in the targets' files, presets and README rows")
endif()
message("PASS: ${targets}: each has its four presets and its README row, and nothing names another")
