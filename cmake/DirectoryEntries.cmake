# directory_entries(VAR DIR [RECURSE]): the entries of the folder DIR,
# hidden ones too, as paths relative to DIR, sorted; with RECURSE, those of
# its subfolders as well.
#
# file(GLOB) is the only way CMake lists a folder, and it reads the whole
# path as a pattern: a folder that someone named `old [backup]` would
# match nothing, and look empty.  Each character that a pattern gives a
# meaning is escaped by a bracket of its own, which matches that character
# alone.

function(directory_entries var dir)
  string(REGEX REPLACE "([][*?])" "[\\1]" pattern "${dir}")
  if("${ARGV2}" STREQUAL "RECURSE")
    set(mode GLOB_RECURSE)
  else()
    set(mode GLOB)
  endif()
  file(${mode} entries LIST_DIRECTORIES true RELATIVE "${dir}" "${pattern}/*")
  list(SORT entries)
  set(${var} "${entries}" PARENT_SCOPE)
endfunction()
