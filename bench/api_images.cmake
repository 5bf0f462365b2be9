# Service client: camera photos redrawn upright and scaled before upload.
if(TARGET veltrin_api)
  veltrin_benchmark(bench_api_images ${CMAKE_CURRENT_SOURCE_DIR}/bench_api_images.cpp LINKS veltrin_api)
endif()
