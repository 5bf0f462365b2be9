# Home timeline: merging a refresh reply into a long list, and filling status rows.
if(TARGET veltrin_timeline)
  veltrin_benchmark(bench_timeline ${CMAKE_CURRENT_SOURCE_DIR}/bench_timeline.cpp LINKS veltrin_timeline)
  target_compile_definitions(bench_timeline PRIVATE VELTRIN_BENCH_RESOURCES="${VELTRIN_BUILD_RESOURCES}")
  add_dependencies(bench_timeline veltrin_resources)
endif()
