# Home timeline: merging a refresh reply into a long list, and filling status rows.
if(TARGET veltrin_timeline)
  veltrin_benchmark(bench_timeline ${CMAKE_CURRENT_SOURCE_DIR}/bench_timeline.cpp LINKS veltrin_timeline)
  add_dependencies(bench_timeline veltrin_resources)
endif()
