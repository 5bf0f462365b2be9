# The markup parser beside libxml2's HTML parser, tag stripping's rate, and selection beside parsing.
if(TARGET veltrin_photokit)
  veltrin_benchmark(bench_photokit ${CMAKE_CURRENT_LIST_DIR}/bench_photokit.cpp LINKS veltrin_photokit LibXml2::LibXml2)
endif()
