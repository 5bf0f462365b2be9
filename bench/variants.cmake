# Mentions tab: 200 new mentions merged into 1,000 against storing the same rows alone.
if(TARGET veltrin_variants)
  veltrin_benchmark(bench_variants ${CMAKE_CURRENT_SOURCE_DIR}/bench_variants.cpp LINKS veltrin_variants)
  add_dependencies(bench_variants veltrin_resources)
endif()
