# Messages and fast rows: grouping by correspondent against parsing the time stamps alone, and a row
# drawn through the cell against the same drawing made directly.
if(TARGET veltrin_detail)
  veltrin_benchmark(bench_detail ${CMAKE_CURRENT_SOURCE_DIR}/bench_detail.cpp LINKS veltrin_detail)
  add_dependencies(bench_detail veltrin_resources)
endif()
