# Mentions tab: 200 new mentions merged into 1,000 against storing the same rows alone.
if(TARGET veltrin_variants)
  veltrin_benchmark(bench_variants ${CMAKE_CURRENT_SOURCE_DIR}/bench_variants.cpp LINKS veltrin_variants)
  target_compile_definitions(bench_variants PRIVATE VELTRIN_BENCH_RESOURCES="${VELTRIN_BUILD_RESOURCES}")
  add_dependencies(bench_variants veltrin_resources)
endif()
