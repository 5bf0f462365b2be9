# Application shell: the launch with a stored account, against the database loads it makes.
if(TARGET veltrin_shell)
  veltrin_benchmark(bench_shell ${CMAKE_CURRENT_SOURCE_DIR}/bench_shell.cpp LINKS veltrin_shell)
  add_dependencies(bench_shell veltrin_resources)
endif()
