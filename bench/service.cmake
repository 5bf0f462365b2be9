# Stand-in service: signed home-timeline requests over loopback, in this process and against service programs.
if(TARGET veltrin_service_core)
  veltrin_benchmark(bench_service ${CMAKE_CURRENT_SOURCE_DIR}/bench_service.cpp LINKS veltrin_service_core
                    veltrin_test_support)
  add_dependencies(bench_service veltrin-service)
endif()
