if(TARGET platform_display)
  veltrin_benchmark(bench_display ${CMAKE_CURRENT_SOURCE_DIR}/bench_display.cpp LINKS platform_display ui_gallery)
endif()
