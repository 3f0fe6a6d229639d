# What dpkg knows of a file the linker took, shared by write-notices.cmake,
# which writes the notices, and check-notices.cmake, which checks them.
# dpkg-query is asked in C.UTF-8, LANGUAGE unset, so that its words are
# the ones read here whatever the builder's locale.

find_program(DPKG_QUERY dpkg-query)
if(NOT DPKG_QUERY)
  message(FATAL_ERROR "dpkg-query was not found: without it the packages that provided "
    "the libraries linked into the program, and so their notices, cannot be found. "
    "Releases are built on Debian or Ubuntu (see BUILDING.md).")
endif()
set(dpkg_c_locale ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 --unset=LANGUAGE)

# dpkg_owner(PATH PACKAGE_VAR SHOWN_VAR): the installed package that holds
# PATH, as dpkg-query names it (package:arch when several architectures
# have it), or "" if none does; SHOWN_VAR, the path by which dpkg knows
# the file.  The toolchain names files through its own directories
# ("lib/gcc/<triple>/12/../../../../<triple>/lib"), and dpkg knows each by
# the path its package installed: that path made plain, or the one that
# its symbolic links lead to.
function(dpkg_owner path package_var shown_var)
  cmake_path(NORMAL_PATH path OUTPUT_VARIABLE normal)
  file(REAL_PATH "${normal}" real)
  foreach(candidate IN ITEMS "${normal}" "${real}")
    execute_process(COMMAND ${dpkg_c_locale} ${DPKG_QUERY} --search "${candidate}"
      OUTPUT_VARIABLE found RESULT_VARIABLE status ERROR_QUIET)
    if(NOT status EQUAL 0)
      continue()
    endif()
    string(REPLACE "\n" ";" found "${found}")
    foreach(line IN LISTS found)
      # "package[:arch][, package[:arch]...]: path"; a diversion's lines
      # name no owner.
      if(NOT line MATCHES "^diversion by " AND line MATCHES "^(.+): (/.*)$"
          AND CMAKE_MATCH_2 STREQUAL candidate)
        string(REPLACE ", " ";" owners "${CMAKE_MATCH_1}")
        list(GET owners 0 owner)
        set(${package_var} "${owner}" PARENT_SCOPE)
        set(${shown_var} "${candidate}" PARENT_SCOPE)
        return()
      endif()
    endforeach()
  endforeach()
  set(${package_var} "" PARENT_SCOPE)
  set(${shown_var} "${normal}" PARENT_SCOPE)
endfunction()

# dpkg_source(PACKAGE PREFIX): sets PREFIX_source and PREFIX_source_version,
# the source package that PACKAGE was built from and its exact version, as
# Debian's Built-Using fields name them; PREFIX_upstream, the upstream
# version of PACKAGE (no epoch, no Debian revision); and PREFIX_copyright,
# its copyright file under COPYRIGHT_ROOT (/usr/share/doc unless set).
function(dpkg_source package prefix)
  execute_process(COMMAND ${dpkg_c_locale} ${DPKG_QUERY} --show
      "--showformat=\${source:Package}\\t\${source:Version}\\t\${Version}" ${package}
    OUTPUT_VARIABLE fields RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT fields MATCHES "^([^\t]+)\t([^\t]+)\t([^\t]+)$")
    message(FATAL_ERROR "dpkg-query cannot tell the source and version of ${package}")
  endif()
  set(${prefix}_source "${CMAKE_MATCH_1}" PARENT_SCOPE)
  set(${prefix}_source_version "${CMAKE_MATCH_2}" PARENT_SCOPE)
  string(REGEX REPLACE "^[0-9]+:" "" upstream "${CMAKE_MATCH_3}")
  string(REGEX REPLACE "-[^-]*$" "" upstream "${upstream}")
  set(${prefix}_upstream "${upstream}" PARENT_SCOPE)
  set(root /usr/share/doc)
  if(COPYRIGHT_ROOT)
    set(root "${COPYRIGHT_ROOT}")
  endif()
  string(REGEX REPLACE ":.*" "" doc_name "${package}")
  set(${prefix}_copyright "${root}/${doc_name}/copyright" PARENT_SCOPE)
endfunction()
