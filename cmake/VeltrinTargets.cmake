include(GoogleTest)

# veltrin_batched(<target>)
# Compiles the target's sources in batches when VELTRIN_UNITY_BUILD is on. A source that cannot share a
# batch (it pulls in a header whose macros would leak into the next file) opts out with the source
# property SKIP_UNITY_BUILD_INCLUSION.
function(veltrin_batched target)
  if(VELTRIN_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    if(VELTRIN_SANITIZE)
      # With the sanitizers' checks GCC inlines a batch differently, and its flow analysis then reports
      # the standard library's own objects (the regex engine's state) as maybe uninitialized.
      target_compile_options(${target} PRIVATE -Wno-maybe-uninitialized)
    endif()
  endif()
endfunction()

# veltrin_library(<name> [LINKS <targets...>])
# A static library made of every .cpp in the calling folder; its headers are reached as
# "<folder path from the project root>/<File>.h" and, inside the folder, by their plain name.
function(veltrin_library name)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
  target_link_libraries(${name} PUBLIC ${ARG_LINKS})
  veltrin_warnings(${name})
  veltrin_batched(${name})
endfunction()

# veltrin_test(<name> [LINKS <targets...>])
# One GoogleTest program made of every .cpp in the calling folder, registered with CTest case by case.
function(veltrin_test name)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  add_executable(${name} ${sources} "${CMAKE_SOURCE_DIR}/tests/support/env/TestEnvironment.cpp")
  target_compile_definitions(${name} PRIVATE
    VELTRIN_TEST_RESOURCES="${VELTRIN_BUILD_RESOURCES}"
    VELTRIN_TEST_BUILD_DIR="${CMAKE_BINARY_DIR}"
    VELTRIN_TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} veltrin_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}")
  add_dependencies(${name} veltrin_resources)
  veltrin_warnings(${name})
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "VELTRIN_RESOURCES=${VELTRIN_BUILD_RESOURCES}"
               TIMEOUT 300)
endfunction()

# veltrin_benchmark(<name> <source> [LINKS <targets...>])
function(veltrin_benchmark name source)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} benchmark::benchmark)
  veltrin_warnings(${name})
endfunction()
