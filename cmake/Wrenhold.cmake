# Helpers shared by every folder of the project.

# Our own code builds with warnings as errors; third-party headers come in as system headers.
function(wrenhold_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
    -Woverloaded-virtual -Wconversion -Wsign-conversion -Wnull-dereference -Wimplicit-fallthrough
    -Werror)
  # GCC 12 pairs the sized operator delete of Asio's coroutine frames with their aligned operator
  # new once both are inlined and calls them mismatched (GCC bug 109224); the pair is correct.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-mismatched-new-delete)
  endif()
  # At -O3, GCC 12 inlines std::string's concatenation and assignment from a literal into
  # char_traits and warns of overlapping copies that cannot happen (GCC bugs 105329 and 105651,
  # mended in GCC 13); Release builds would fail under -Werror on every such line.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  # The sanitizers' instrumentation hides from GCC's flow analysis that a value was set, so it warns
  # of values that may be used uninitialized where none is (GCC's manual says as much); the other
  # builds keep the warning.
  if(WRENHOLD_SANITIZERS AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-maybe-uninitialized)
  endif()
endfunction()

# One static library per source folder: wrenhold_library(name SOURCES ... LINKS ...)
function(wrenhold_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/desktop/src)
  target_link_libraries(${name} PUBLIC ${ARG_LINKS})
  wrenhold_warnings(${name})
endfunction()

# One GoogleTest executable per test folder, its cases registered with CTest one by one.
function(wrenhold_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS;PROPERTIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/desktop/tests)
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} GTest::gtest GTest::gtest_main GTest::gmock)
  wrenhold_warnings(${name})
  if(WRENHOLD_SANITIZERS)
    # A sanitized process takes seconds to start, so the sanitized build runs each test program
    # once, as GoogleTest's own runner, rather than once for every case.
    add_test(NAME ${name} COMMAND ${name})
    if(ARG_PROPERTIES)
      set_tests_properties(${name} PROPERTIES ${ARG_PROPERTIES})
    endif()
  else()
    include(GoogleTest)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES ${ARG_PROPERTIES})
  endif()
endfunction()
