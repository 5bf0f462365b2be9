# Stand-in service: signed home-timeline requests over loopback, in this process and against service programs.
if(TARGET veltrin_service_core)
  veltrin_benchmark(bench_service ${CMAKE_CURRENT_SOURCE_DIR}/bench_service.cpp LINKS veltrin_service_core
                    veltrin_test_support)
  target_compile_definitions(bench_service PRIVATE VELTRIN_SOURCE_ROOT="${CMAKE_SOURCE_DIR}"
                             VELTRIN_SERVICE_PROGRAM="$<TARGET_FILE:veltrin-service>")
  add_dependencies(bench_service veltrin-service)
endif()
