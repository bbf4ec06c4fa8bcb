# Helpers shared by every folder of the project.

# Our own code builds with warnings as errors; third-party headers come in as system headers.
# wrenhold_warning_options(VAR) gives the options; wrenhold_warnings(target) puts them on a target.
function(wrenhold_warning_options out)
  set(options
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
    -Woverloaded-virtual -Wconversion -Wsign-conversion -Wnull-dereference -Wimplicit-fallthrough
    -Werror)
  # GCC 12 pairs the sized operator delete of Asio's coroutine frames with their aligned operator
  # new once both are inlined and calls them mismatched (GCC bug 109224); the pair is correct.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    list(APPEND options -Wno-mismatched-new-delete)
  endif()
  # At -O3, GCC 12 inlines std::string's concatenation and assignment from a literal into
  # char_traits and warns of overlapping copies that cannot happen (GCC bugs 105329 and 105651,
  # mended in GCC 13); Release builds would fail under -Werror on every such line.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    list(APPEND options -Wno-restrict)
  endif()
  # The sanitizers' instrumentation hides from GCC's flow analysis that a value was set, so it warns
  # of values that may be used uninitialized where none is (GCC's manual says as much); the other
  # builds keep the warning.
  if(WRENHOLD_SANITIZERS AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    list(APPEND options -Wno-maybe-uninitialized)
  endif()
  set(${out} ${options} PARENT_SCOPE)
endfunction()

function(wrenhold_warnings target)
  wrenhold_warning_options(options)
  target_compile_options(${target} PRIVATE ${options})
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
# OWN_MAIN: the program brings its own main (the Qt tests start an application first).
function(wrenhold_test name)
  cmake_parse_arguments(ARG "OWN_MAIN" "" "SOURCES;LINKS;PROPERTIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/desktop/tests)
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} GTest::gtest GTest::gmock)
  if(NOT ARG_OWN_MAIN)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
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
    # The parameter's value stays out of a case's name, so that names are the same in every build.
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES PROPERTIES ${ARG_PROPERTIES})
  endif()
endfunction()

# One static Qt library per desktop folder with its QML module:
# wrenhold_qt_library(name URI uri SOURCES ... QML_FILES ... SINGLETONS ... LINKS ...)
# SINGLETONS are QML files that the module offers as singletons. The backing library and its plugin
# are both static; a program that uses the module links "<name>plugin" and imports it with
# Q_IMPORT_QML_PLUGIN (see desktop/tests/qtsupport).
function(wrenhold_qt_library name)
  cmake_parse_arguments(ARG "" "URI" "SOURCES;QML_FILES;SINGLETONS;LINKS" ${ARGN})
  qt_add_library(${name} STATIC)
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  if(ARG_SINGLETONS)
    set_source_files_properties(${ARG_SINGLETONS} PROPERTIES QT_QML_SINGLETON_TYPE TRUE)
  endif()
  qt_add_qml_module(${name} URI ${ARG_URI} VERSION 1.0
    SOURCES ${ARG_SOURCES}
    QML_FILES ${ARG_QML_FILES} ${ARG_SINGLETONS})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/desktop/src)
  # Qt 6.4's generated type registrations include each header by its bare name.
  foreach(source IN LISTS ARG_SOURCES)
    if(source MATCHES "\\.h$")
      get_filename_component(folder ${source} DIRECTORY)
      target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/${folder})
    endif()
  endforeach()
  target_link_libraries(${name} PUBLIC ${ARG_LINKS})
  # Our sources only: the code that qmlcachegen, moc and the type registrar generate is not
  # warning-clean, and Qt hands a target's options on to the object libraries it adds.
  wrenhold_warning_options(options)
  set(own ${ARG_SOURCES})
  list(FILTER own INCLUDE REGEX "\\.cpp$")
  set_source_files_properties(${own} PROPERTIES COMPILE_OPTIONS "${options}")
endfunction()

# A GoogleTest program for Qt code: its main runs the cases on an offscreen QGuiApplication.
function(wrenhold_qt_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS;PROPERTIES" ${ARGN})
  wrenhold_test(${name} OWN_MAIN SOURCES ${ARG_SOURCES}
    LINKS ${ARG_LINKS} wrenhold_test_qt_main PROPERTIES ${ARG_PROPERTIES})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
endfunction()

# A Qt Quick Test program over the QML test files in TEST_DIR (tst_*.qml), registered with CTest as
# one test. MAIN is its main source, which imports the tested modules' static plugins.
function(wrenhold_qml_test name)
  cmake_parse_arguments(ARG "" "MAIN;TEST_DIR" "SOURCES;LINKS" ${ARGN})
  qt_add_executable(${name} ${ARG_MAIN} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/desktop/tests)
  target_compile_definitions(${name} PRIVATE QUICK_TEST_SOURCE_DIR="${ARG_TEST_DIR}")
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} wrenhold_test_qt Qt6::QuickTest)
  wrenhold_warnings(${name})
  add_test(NAME ${name} COMMAND ${name} -import ${QT_QML_OUTPUT_DIRECTORY})
endfunction()
