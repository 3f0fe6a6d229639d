# Listing a directory and removing an empty one, in a path that someone
# chose and named as they like (`old [backup]`, `C & C++`, `100%`).

# directory_entries(VAR DIR [RECURSE]): the entries of the directory DIR,
# hidden ones too, as paths relative to DIR, sorted; with RECURSE, those of
# its subdirectories as well.
#
# file(GLOB) is the only way CMake lists a directory, and it reads the
# whole path as a pattern: `old [backup]` would match nothing, and look
# empty.  Each character that a pattern gives a meaning is escaped by a
# bracket of its own, which matches that character alone.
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

# remove_empty_directory(DIR ERROR_VAR): remove DIR if it is empty;
# otherwise leave it, and set ERROR_VAR to why (empty once it is gone).
# CMake's own removal of a directory is recursive, so the system's is
# used, which fails on a directory that is not empty: rmdir, and on
# Windows .NET's Directory.Delete, which takes the path from the
# environment, where no shell reads it.
function(remove_empty_directory dir error_var)
  # The path is given whole, never through a list, which a ';' would split.
  if(CMAKE_HOST_WIN32)
    cmake_path(NATIVE_PATH dir native)
    set(ENV{CLASS_BANNER_DIRECTORY} "${native}")
    # powershell -Command exits with 1 when its last statement fails.
    execute_process(COMMAND powershell -NoProfile -NonInteractive -Command
        "[System.IO.Directory]::Delete($env:CLASS_BANNER_DIRECTORY)"
      RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output
      OUTPUT_STRIP_TRAILING_WHITESPACE)
  else()
    execute_process(COMMAND rmdir -- "${dir}"
      RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output
      OUTPUT_STRIP_TRAILING_WHITESPACE)
  endif()
  if(status EQUAL 0 AND NOT IS_DIRECTORY "${dir}")
    set(${error_var} "" PARENT_SCOPE)
  else()
    set(${error_var} "${output} (${status})" PARENT_SCOPE)
  endif()
endfunction()
