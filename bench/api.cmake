# Service client: JSON reading beside nlohmann::json, and request signing.
if(TARGET veltrin_api)
  # RapidJSON is header-only: the floor of the reader's benchmark.
  find_path(VELTRIN_RAPIDJSON_INCLUDE rapidjson/document.h)
  if(TARGET nlohmann_json::nlohmann_json AND VELTRIN_RAPIDJSON_INCLUDE)
    veltrin_benchmark(bench_api_json ${CMAKE_CURRENT_SOURCE_DIR}/bench_api_json.cpp LINKS veltrin_api nlohmann_json::nlohmann_json)
    target_include_directories(bench_api_json SYSTEM PRIVATE ${VELTRIN_RAPIDJSON_INCLUDE})
    # Measured with the allocator the program runs with.
    if(TARGET platform_allocator)
      target_link_libraries(bench_api_json PRIVATE platform_allocator)
    endif()
  endif()
  veltrin_benchmark(bench_api_signing ${CMAKE_CURRENT_SOURCE_DIR}/bench_api_signing.cpp LINKS veltrin_api)
endif()
