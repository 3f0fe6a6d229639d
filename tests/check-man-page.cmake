# The manual page renders without a warning, shows the banner exactly as
# the program writes it, and is dated with the commit's date.
#
# cmake -D GROFF=... -D PAGE=class-banner.1 -D EXPECTED=banner.out -D DATE=YYYY-MM-DD
#       -P check-man-page.cmake

cmake_minimum_required(VERSION 3.25)

# -z renders to nothing, so any output at all is a warning.
execute_process(COMMAND "${GROFF}" -man -ww -z "${PAGE}"
  OUTPUT_VARIABLE warnings ERROR_VARIABLE warnings RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "groff finds fault with ${PAGE} (status ${status}):\n${warnings}")
endif()

# Plain ASCII, without bold, underlining or escape sequences.
execute_process(COMMAND "${GROFF}" -man -Tascii -P-c -P-b -P-o -P-u "${PAGE}"
  OUTPUT_VARIABLE page RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "groff cannot render ${PAGE} (status ${status})")
endif()
string(REGEX REPLACE "(^|\n)[ ]+" "\\1" page "${page}")
file(READ "${EXPECTED}" banner)
string(FIND "${page}" "\n${banner}" found)
if(found EQUAL -1)
  message(FATAL_ERROR "the page does not show the banner of ${EXPECTED}; it reads:\n${page}")
endif()
if(NOT page MATCHES "[ \n]${DATE}[ \n]")
  message(FATAL_ERROR "the page is not dated ${DATE}; it reads:\n${page}")
endif()
message("PASS: ${PAGE} shows the banner and the date ${DATE}")
