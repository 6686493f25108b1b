# What the safe writes cost each tool: the run as shipped against a direct write of its output.
add_executable(cadenzor_safewrite_bench SafeWriteBench.cpp)
target_link_libraries(cadenzor_safewrite_bench PRIVATE cadenzor_bench_files cadenzor::converters
  benchmark::benchmark)
