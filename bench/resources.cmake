# Bundle resources: every image decoded once (a cold launch), a cached Image::named, and drawing the whole
# set as the build does.
if(TARGET veltrin_imagegen)
  veltrin_benchmark(bench_resources ${CMAKE_CURRENT_LIST_DIR}/bench_resources.cpp LINKS platform_graphics veltrin_imagegen)
  add_dependencies(bench_resources veltrin_resources)
endif()
