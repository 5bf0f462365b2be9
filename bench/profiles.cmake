# Profiles: appending an older page to a long narrow list, against the table's reload of the same rows.
if(TARGET veltrin_profiles)
  veltrin_benchmark(bench_profiles ${CMAKE_CURRENT_SOURCE_DIR}/bench_profiles.cpp LINKS veltrin_profiles)
  add_dependencies(bench_profiles veltrin_resources)
endif()
