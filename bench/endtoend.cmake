# The program's start-up on a private X server: launch to the first frame that shows the home list's
# cached rows, against the same program's start to an empty window.
if(TARGET veltrin AND TARGET veltrin_test_support)
  veltrin_benchmark(bench_endtoend_launch ${CMAKE_CURRENT_SOURCE_DIR}/bench_endtoend_launch.cpp
                    LINKS veltrin_test_support SQLite::SQLite3)
  add_dependencies(bench_endtoend_launch veltrin veltrin-service veltrin_resources)
endif()

# Memory while the home list scrolls through thousands of rows: the end-to-end test program's own child
# does the scrolling in the real program and reports what it measured.
if(TARGET veltrin_endtoend_tests)
  veltrin_benchmark(bench_endtoend_memory ${CMAKE_CURRENT_SOURCE_DIR}/bench_endtoend_memory.cpp
                    LINKS veltrin_test_support)
  add_dependencies(bench_endtoend_memory veltrin_endtoend_tests veltrin-service veltrin_resources)
endif()

# The memory of the program and of every process it starts: the program launched as a person starts it,
# then the end-to-end test's walk through the tabs, a detail page and the browser.
if(TARGET veltrin AND TARGET veltrin_endtoend_tests)
  veltrin_benchmark(bench_endtoend_processes ${CMAKE_CURRENT_SOURCE_DIR}/bench_endtoend_processes.cpp
                    LINKS veltrin_test_support)
  add_dependencies(bench_endtoend_processes veltrin veltrin_endtoend_tests veltrin-service veltrin_resources)
endif()
