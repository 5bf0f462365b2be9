# The markup parser beside libxml2's HTML parser, tag stripping's rate, and selection beside parsing.
if(TARGET veltrin_photokit)
  veltrin_benchmark(bench_photokit ${CMAKE_CURRENT_LIST_DIR}/bench_photokit.cpp LINKS veltrin_photokit LibXml2::LibXml2)
endif()
# The photo service kit: reply packaging beside one libxml2 parse, and serial picture fetches from the stand-in.
if(TARGET veltrin_photokit AND TARGET veltrin_service_core)
  veltrin_benchmark(bench_photokit_service ${CMAKE_CURRENT_LIST_DIR}/bench_photokit_service.cpp
    LINKS veltrin_photokit veltrin_service_core LibXml2::LibXml2)
endif()
