# The README shows the banner as the program writes it: its example, the
# fenced block that starts with "$ class-banner", holds the bytes of
# banner.out after that prompt, and every size it states in bytes is the
# banner's, with line feeds or with CR LF.  A README checked out with CR LF
# line ends still passes.
#
# cmake -D README=README.md -D EXPECTED=banner.out -P check-readme.cmake

cmake_minimum_required(VERSION 3.25)

file(READ "${README}" readme)
string(REPLACE "\r\n" "\n" readme "${readme}")
file(READ "${EXPECTED}" banner)

string(REGEX MATCH "(^|\n)```[A-Za-z]*\n\\$ class-banner\n" opening "${readme}")
if(opening STREQUAL "")
  message(FATAL_ERROR "${README} has no fenced block that starts with \"$ class-banner\"")
endif()
string(FIND "${readme}" "${opening}" start)
string(LENGTH "${opening}" length)
math(EXPR start "${start} + ${length}")
string(SUBSTRING "${readme}" ${start} -1 rest)
string(FIND "${rest}" "\n```" end)
if(end EQUAL -1)
  message(FATAL_ERROR "${README}: the block that starts with \"$ class-banner\" is not closed")
endif()
math(EXPR end "${end} + 1")
string(SUBSTRING "${rest}" 0 ${end} example)
if(NOT example STREQUAL banner)
  message(FATAL_ERROR "${README}'s example is not the banner of ${EXPECTED}.\n"
    "Expected:\n${banner}It shows:\n${example}")
endif()

# The sizes: one byte more per line with CR LF.
file(SIZE "${EXPECTED}" lf_size)
string(REGEX MATCHALL "\n" line_ends "${banner}")
list(LENGTH line_ends lines)
math(EXPR crlf_size "${lf_size} + ${lines}")
string(REGEX MATCHALL "[0-9][0-9,]* bytes" stated "${readme}")
foreach(size IN LISTS stated)
  string(REGEX REPLACE "[, ]|bytes" "" number "${size}")
  if(NOT number EQUAL lf_size AND NOT number EQUAL crlf_size)
    message(FATAL_ERROR "${README} states \"${size}\", but the banner of ${EXPECTED} is "
      "${lf_size} bytes in ${lines} lines, ${crlf_size} bytes with CR LF")
  endif()
endforeach()
list(LENGTH stated count)
message("PASS: ${README} shows the banner of ${EXPECTED}, and ${count} sizes that are its")
