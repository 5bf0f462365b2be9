# Stand-in service: signed home-timeline requests of 200 statuses over loopback.
if(TARGET veltrin_service_core)
  veltrin_benchmark(bench_service ${CMAKE_CURRENT_SOURCE_DIR}/bench_service.cpp LINKS veltrin_service_core)
  target_compile_definitions(bench_service PRIVATE VELTRIN_SOURCE_ROOT="${CMAKE_SOURCE_DIR}")
endif()
