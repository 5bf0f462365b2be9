# Model objects: tweets built from a decoded timeline reply (flags, marked text, layout, row heights) and
# their status pages.
if(TARGET veltrin_store)
  veltrin_benchmark(bench_model ${CMAKE_CURRENT_SOURCE_DIR}/bench_model.cpp LINKS veltrin_store)
endif()
