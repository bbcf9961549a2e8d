# Prints the files that makensis put into a setup program, from its log.
file(STRINGS ${LOG} lines REGEX "^File: ")
foreach(line IN LISTS lines)
  message(STATUS "setup holds: ${line}")
endforeach()
