# Composer: recounting the characters left of a long pasted text; measuring it with its entities isolated
# beside plain; the friends picker's page and search over 5,000 stored friends beside the bare SELECT.
if(TARGET veltrin_compose)
  veltrin_benchmark(bench_compose_counter ${CMAKE_CURRENT_SOURCE_DIR}/bench_compose_counter.cpp LINKS veltrin_compose)
  veltrin_benchmark(bench_compose_layout ${CMAKE_CURRENT_SOURCE_DIR}/bench_compose_layout.cpp LINKS veltrin_compose)
  veltrin_benchmark(bench_compose_friends ${CMAKE_CURRENT_SOURCE_DIR}/bench_compose_friends.cpp LINKS veltrin_compose)
  add_dependencies(bench_compose_friends veltrin_resources)
endif()
