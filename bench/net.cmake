# The HTTP transport beside libcurl on the same loopback server.
if(TARGET CURL::libcurl AND TARGET platform_net)
  find_library(VELTRIN_HTTPLIB_LIBRARY cpp-httplib REQUIRED)
  veltrin_benchmark(bench_net ${CMAKE_CURRENT_LIST_DIR}/bench_net.cpp
    LINKS platform_net veltrin_httplib ${VELTRIN_HTTPLIB_LIBRARY} CURL::libcurl)
endif()
