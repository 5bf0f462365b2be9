# The upload engine's video upload beside curl's command line on Debian's nginx.
if(TARGET veltrin_services AND TARGET veltrin_test_support)
  veltrin_benchmark(bench_services ${CMAKE_CURRENT_LIST_DIR}/bench_services.cpp LINKS veltrin_services veltrin_test_support)
endif()
