if(TARGET veltrin_store)
  veltrin_benchmark(bench_graphics_avatars ${CMAKE_CURRENT_SOURCE_DIR}/bench_graphics_avatars.cpp LINKS veltrin_store)
endif()
veltrin_benchmark(bench_graphics_layout ${CMAKE_CURRENT_SOURCE_DIR}/bench_graphics_layout.cpp LINKS platform_graphics)
