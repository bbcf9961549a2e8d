# Fails when the export table of a Kelvane DLL is not exactly the expected
# one: the same names under the same ordinals, nothing more. A DLL that fails
# is removed, so that the next build links and checks it again.
#   cmake -DOBJDUMP=<objdump> -DDLL=<dll> -DEXPECTED=<ordinal:name,...> -P CheckExports.cmake
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND ${OBJDUMP} -p ${DLL} OUTPUT_VARIABLE dump RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${DLL} failed")
endif()

# objdump lists the named exports as "[Ordinal/Name Pointer] Table" lines
# "\t[   0] name", the ordinal less the ordinal base.
set(ordinal_base 0)
if(dump MATCHES "Ordinal Base[ \t]+([0-9]+)")
  set(ordinal_base ${CMAKE_MATCH_1})
endif()
string(FIND "${dump}" "[Ordinal/Name Pointer] Table" table_start)
set(actual "")
if(table_start GREATER_EQUAL 0)
  string(SUBSTRING "${dump}" ${table_start} -1 table)
  string(REPLACE "\n" ";" table_lines "${table}")
  list(REMOVE_AT table_lines 0)
  foreach(line IN LISTS table_lines)
    if(NOT line MATCHES "^[ \t]*\\[ *([0-9]+)\\] (.+)$")
      break()
    endif()
    math(EXPR ordinal "${CMAKE_MATCH_1} + ${ordinal_base}")
    list(APPEND actual "${ordinal}:${CMAKE_MATCH_2}")
  endforeach()
endif()

string(REPLACE "," ";" expected "${EXPECTED}")
if(NOT actual STREQUAL expected)
  file(REMOVE ${DLL})
  string(REPLACE ";" "\n  " actual_text "${actual}")
  string(REPLACE ";" "\n  " expected_text "${expected}")
  message(FATAL_ERROR "${DLL}: export table differs.\nExpected:\n  ${expected_text}\nFound:\n  ${actual_text}")
endif()
message(STATUS "${DLL}: exports as expected")
