# What the safe writes cost each tool: the run as shipped against a direct write of its output.
add_executable(cadenzor_safewrite_bench SafeWriteBench.cpp)
target_include_directories(cadenzor_safewrite_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
target_link_libraries(cadenzor_safewrite_bench PRIVATE cadenzor_bench_files cadenzor_model cadenzor_converters
  benchmark::benchmark)
