# The verified conversion's benchmark: it checks with the model's ConversionCheck.
add_executable(cadenzor_verify_bench VerifyBench.cpp)
target_link_libraries(cadenzor_verify_bench PRIVATE cadenzor_bench_files cadenzor::model benchmark::benchmark)
