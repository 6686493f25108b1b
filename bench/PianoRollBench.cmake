# The piano-roll picture of the details pane, in a program of its own because it links Qt.
if(CADENZOR_UI)
  add_executable(cadenzor_ui_bench PianoRollBench.cpp)
  target_link_libraries(cadenzor_ui_bench PRIVATE cadenzor_bench_files cadenzor::ui benchmark::benchmark)
endif()
