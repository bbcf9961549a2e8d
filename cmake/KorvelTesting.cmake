# GoogleTest for every preset, and one helper that registers a test binary.
#
# Natively GoogleTest comes from the system. For Windows it is compiled from
# Debian's sources with the cross compiler; the tests of both architectures
# then run through the CMAKE_CROSSCOMPILING_EMULATOR (scripts/wine-run).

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

# A hung test fails after this many seconds (ctest's own default is 1500),
# its output showing the case that was running. A binary under Wine runs all
# its cases in one test; a busy shared machine runs them several times slower
# than an idle one.
set(KORVEL_WINE_TEST_TIMEOUT 240 CACHE STRING "Seconds a Windows test binary may run")
# The sanitizer presets allow 300 s: their checks make a case several times
# slower, and a busy machine slows it again.
set(KORVEL_NATIVE_TEST_TIMEOUT 60 CACHE STRING "Seconds a native test case may run")

# The tests of code that runs threads; the ThreadSanitizer preset builds and
# runs these only, as it can find nothing in single-threaded code.
add_custom_target(korvel_threaded_tests)

# korvel_add_test(<name> SOURCES <files...> LIBRARIES <libs...> [TIMEOUT <seconds>] [THREADED])
# Builds a GoogleTest binary and registers it: natively case by case, under
# Wine as one test per binary (discovering cases would start Wine at build time).
# TIMEOUT replaces the default bound of the Windows test. THREADED marks a
# binary whose code under test runs threads (label "threads").
function(korvel_add_test name)
  cmake_parse_arguments(ARG "THREADED" "TIMEOUT" "SOURCES;LIBRARIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} GTest::gtest_main GTest::gmock)
  # Test-only helpers shared by every subsystem (scratch folders).
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/common/testing)
  if(WIN32)
    if(CMAKE_CROSSCOMPILING_EMULATOR)
      if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT ${KORVEL_WINE_TEST_TIMEOUT})
      endif()
      add_test(NAME ${name} COMMAND ${name})
      set_tests_properties(${name} PROPERTIES ENVIRONMENT "WINEPREFIX=${KORVEL_WINEPREFIX}" TIMEOUT ${ARG_TIMEOUT})
    endif()
  else()
    set(labels "")
    if(ARG_THREADED)
      set(labels threads)
      add_dependencies(korvel_threaded_tests ${name})
    endif()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 30
                         PROPERTIES TIMEOUT ${KORVEL_NATIVE_TEST_TIMEOUT} LABELS "${labels}")
  endif()
endfunction()
