# Domain conversion: domainToASCII beside ICU's UTS 46 nameToASCII on the same domains.
if(TARGET veltrin_services)
  veltrin_benchmark(bench_idn ${CMAKE_CURRENT_SOURCE_DIR}/bench_idn.cpp LINKS veltrin_services ICU::uc)
endif()
