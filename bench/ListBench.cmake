# The list window at collection scale: the model and the view (offscreen) on 10,000 and 100,000
# files; needs the desktop application's classes.
if(TARGET cadenzor::ui)
  add_executable(cadenzor_list_bench ListBench.cpp)
  target_link_libraries(cadenzor_list_bench PRIVATE cadenzor::ui cadenzor::test_support benchmark::benchmark)
endif()
