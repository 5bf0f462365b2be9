# The HTTP request engine beside libcurl in the same process on Debian's nginx.
if(TARGET veltrin_http AND TARGET veltrin_test_support AND TARGET CURL::libcurl)
  veltrin_benchmark(bench_http ${CMAKE_CURRENT_LIST_DIR}/bench_http.cpp LINKS veltrin_http veltrin_test_support CURL::libcurl)
endif()
