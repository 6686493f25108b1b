# One test executable per area, registered with CTest test by test.
find_package(GTest REQUIRED)
include(GoogleTest)

# cadenzor_add_tests(<name> SOURCES <files...> LIBS <libraries...>)
function(cadenzor_add_tests name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE CADENZOR_TESTDATA_DIR="${CADENZOR_TESTDATA_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
