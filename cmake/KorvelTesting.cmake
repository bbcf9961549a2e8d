# GoogleTest for every preset, and one helper that registers a test binary.
#
# Natively GoogleTest comes from the system. For Windows it is compiled from
# Debian's sources with the cross compiler; the x64 tests then run through the
# CMAKE_CROSSCOMPILING_EMULATOR (scripts/wine-run), the x86 ones are only built.

include(GoogleTest)

if(WIN32)
  set(KORVEL_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources for cross builds")
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(${KORVEL_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
else()
  find_package(GTest REQUIRED)
endif()

# The Windows tests share one private Wine prefix per build tree.
set(KORVEL_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)

# korvel_add_test(<name> SOURCES <files...> LIBRARIES <libs...>)
# Builds a GoogleTest binary and registers it: natively case by case, under
# Wine as one test per binary (discovering cases would start Wine at build time).
function(korvel_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} GTest::gtest_main GTest::gmock)
  # Test-only helpers shared by every subsystem (scratch folders).
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/common/testing)
  if(WIN32)
    if(CMAKE_CROSSCOMPILING_EMULATOR)
      add_test(NAME ${name} COMMAND ${name})
      set_tests_properties(${name} PROPERTIES ENVIRONMENT "WINEPREFIX=${KORVEL_WINEPREFIX}")
    endif()
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 30)
  endif()
endfunction()
