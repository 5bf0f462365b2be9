# Database handler: storing a page of statuses, restoring the newest 50 of a large table, house cleaning.
if(TARGET veltrin_store)
  veltrin_benchmark(bench_store ${CMAKE_CURRENT_SOURCE_DIR}/bench_store.cpp LINKS veltrin_store)
  add_dependencies(bench_store veltrin_resources)
endif()
