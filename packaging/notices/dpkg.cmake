# What dpkg knows of a file the linker took, for check-notices.cmake, which
# checks the notices apart from release/notices, which writes them.
# dpkg-query is asked in C.UTF-8, LANGUAGE unset, so that its words are
# the ones read here whatever the builder's locale.

find_program(DPKG_QUERY dpkg-query)
if(NOT DPKG_QUERY)
  message(FATAL_ERROR "dpkg-query was not found: without it the packages that provided "
    "the libraries linked into the program, and so their notices, cannot be found. "
    "Releases are built on Debian or Ubuntu (see BUILDING.md).")
endif()
set(dpkg_c_locale ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 --unset=LANGUAGE)

# dpkg_owners(PREFIX PATH...): for each PATH, sets PREFIX_package_<PATH> to
# the installed package that holds it, as dpkg-query names it
# (package:arch when several architectures have it), or "" if none does;
# and PREFIX_shown_<PATH> to the path by which dpkg knows the file.  The
# toolchain names files through its own directories ("lib/gcc/<triple>/
# 12/../../../../<triple>/lib"), and dpkg knows each by the path that its
# package installed: that path made plain, or the one that its symbolic
# links lead to.  One search for them all: each reads dpkg's whole list.
function(dpkg_owners prefix)
  set(candidates "")
  foreach(path IN LISTS ARGN)
    cmake_path(NORMAL_PATH path OUTPUT_VARIABLE normal_${path})
    file(REAL_PATH "${normal_${path}}" real_${path})
    list(APPEND candidates "${normal_${path}}" "${real_${path}}")
  endforeach()
  list(REMOVE_DUPLICATES candidates)
  # Its status says only whether it found every one of them.
  execute_process(COMMAND ${dpkg_c_locale} ${DPKG_QUERY} --search ${candidates}
    OUTPUT_VARIABLE found ERROR_QUIET)
  string(REPLACE "\n" ";" found "${found}")
  foreach(line IN LISTS found)
    # "package[:arch][, package[:arch]...]: path"; a diversion's lines
    # name no owner.
    if(NOT line MATCHES "^diversion by " AND line MATCHES "^(.+): (/.*)$")
      string(REPLACE ", " ";" owners "${CMAKE_MATCH_1}")
      list(GET owners 0 owner_of_${CMAKE_MATCH_2})
    endif()
  endforeach()
  foreach(path IN LISTS ARGN)
    set(package "")
    set(shown "${normal_${path}}")
    foreach(candidate IN ITEMS "${normal_${path}}" "${real_${path}}")
      if(owner_of_${candidate})
        set(package "${owner_of_${candidate}}")
        set(shown "${candidate}")
        break()
      endif()
    endforeach()
    set(${prefix}_package_${path} "${package}" PARENT_SCOPE)
    set(${prefix}_shown_${path} "${shown}" PARENT_SCOPE)
  endforeach()
endfunction()

# dpkg_source(PACKAGE PREFIX): sets PREFIX_source and PREFIX_source_version,
# the source package that PACKAGE was built from and its exact version, as
# Debian's Built-Using fields name them; PREFIX_upstream, the upstream
# version of PACKAGE (no epoch, no Debian revision); PREFIX_copyright,
# its copyright file in /usr/share/doc; and
# PREFIX_name, the component's name upstream: the copyright file's
# Upstream-Name, or GCC for a file that gives GCC's runtime exception
# (Debian names GCC's sources gcc-14, gcc-14-cross, gcc-mingw-w64), or
# else the source's name.
function(dpkg_source package prefix)
  execute_process(COMMAND ${dpkg_c_locale} ${DPKG_QUERY} --show
      "--showformat=\${source:Package}\\t\${source:Version}\\t\${Version}" ${package}
    OUTPUT_VARIABLE fields RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT fields MATCHES "^([^\t]+)\t([^\t]+)\t([^\t]+)$")
    message(FATAL_ERROR "dpkg-query cannot tell the source and version of ${package}")
  endif()
  set(source "${CMAKE_MATCH_1}")
  set(${prefix}_source "${source}" PARENT_SCOPE)
  set(${prefix}_source_version "${CMAKE_MATCH_2}" PARENT_SCOPE)
  string(REGEX REPLACE "^[0-9]+:" "" upstream "${CMAKE_MATCH_3}")
  string(REGEX REPLACE "-[^-]*$" "" upstream "${upstream}")
  set(${prefix}_upstream "${upstream}" PARENT_SCOPE)
  string(REGEX REPLACE ":.*" "" doc_name "${package}")
  set(copyright "/usr/share/doc/${doc_name}/copyright")
  set(${prefix}_copyright "${copyright}" PARENT_SCOPE)
  set(name "${source}")
  if(EXISTS "${copyright}")
    file(READ "${copyright}" text)
    string(FIND "${text}" "\n\n" header_end)
    string(SUBSTRING "${text}" 0 ${header_end} header)
    if(header MATCHES "^Format: " AND header MATCHES "\nUpstream-Name: *([^\n]*[^ \n])")
      set(name "${CMAKE_MATCH_1}")
    elseif(text MATCHES "GCC RUNTIME LIBRARY EXCEPTION")
      set(name GCC)
    endif()
  endif()
  set(${prefix}_name "${name}" PARENT_SCOPE)
endfunction()
