# The product version header (korvel_version): the project's version and the
# commit of the source tree, read once at configure time ("unknown" outside a
# git checkout, as in a source archive).
execute_process(
  COMMAND git rev-parse --short=12 HEAD
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
  OUTPUT_VARIABLE KORVEL_BUILD_COMMIT
  OUTPUT_STRIP_TRAILING_WHITESPACE
  ERROR_QUIET
  RESULT_VARIABLE commit_status)
if(NOT commit_status EQUAL 0 OR NOT KORVEL_BUILD_COMMIT)
  set(KORVEL_BUILD_COMMIT unknown)
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/ProductVersion.h.in
  ${CMAKE_BINARY_DIR}/generated/ProductVersion.h @ONLY)
add_library(korvel_version INTERFACE)
target_include_directories(korvel_version INTERFACE ${CMAKE_BINARY_DIR}/generated)
# Every resource script finds the header and the version resource made of it
# (ProductVersionInfo.rc), so each program's version comes from here alone.
if(WIN32)
  string(APPEND CMAKE_RC_FLAGS " -I${CMAKE_BINARY_DIR}/generated -I${CMAKE_CURRENT_LIST_DIR}")
endif()
