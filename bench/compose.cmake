# Composer: recounting the characters left of a long pasted text.
if(TARGET veltrin_compose)
  veltrin_benchmark(bench_compose_counter ${CMAKE_CURRENT_SOURCE_DIR}/bench_compose_counter.cpp LINKS veltrin_compose)
endif()
