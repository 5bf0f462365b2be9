# Search: compact results beside compact statuses from the same texts, result row heights, and the
# recent-searches filter per keystroke.
if(TARGET veltrin_search)
  veltrin_benchmark(bench_search ${CMAKE_CURRENT_SOURCE_DIR}/bench_search.cpp LINKS veltrin_search)
  add_dependencies(bench_search veltrin_resources)
endif()
