# Application shell: the launch with a stored account, against the database loads it makes.
if(TARGET veltrin_shell)
  veltrin_benchmark(bench_shell ${CMAKE_CURRENT_SOURCE_DIR}/bench_shell.cpp LINKS veltrin_shell)
  target_compile_definitions(bench_shell PRIVATE VELTRIN_BENCH_RESOURCES="${VELTRIN_BUILD_RESOURCES}")
  add_dependencies(bench_shell veltrin_resources)
endif()
