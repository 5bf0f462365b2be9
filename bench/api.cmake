# Service client: JSON reading beside nlohmann::json, and request signing.
if(TARGET veltrin_api)
  if(TARGET nlohmann_json::nlohmann_json)
    veltrin_benchmark(bench_api_json ${CMAKE_CURRENT_SOURCE_DIR}/bench_api_json.cpp LINKS veltrin_api nlohmann_json::nlohmann_json)
  endif()
  veltrin_benchmark(bench_api_signing ${CMAKE_CURRENT_SOURCE_DIR}/bench_api_signing.cpp LINKS veltrin_api)
endif()
