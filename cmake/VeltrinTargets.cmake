include(GoogleTest)

# veltrin_batched(<target>)
# Compiles the target's sources in batches when VELTRIN_UNITY_BUILD is on. A source that cannot share a
# batch (it pulls in a header whose macros would leak into the next file) opts out with the source
# property SKIP_UNITY_BUILD_INCLUSION.
function(veltrin_batched target)
  if(VELTRIN_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    # A batch includes its sources, so GCC takes a fixture in one source's anonymous namespace, used as the
    # base of that source's tests, for a type of an included header.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    if(VELTRIN_INSTRUMENTED)
      # With the sanitizers' checks GCC inlines a batch differently, and its flow analysis then reports
      # the standard library's own objects (the regex engine's state) as maybe uninitialized.
      target_compile_options(${target} PRIVATE -Wno-maybe-uninitialized)
    endif()
  endif()
endfunction()

# veltrin_test_code(<target>)
# A test program's own code checks and waits; it computes little, and what it checks (the libraries) keeps
# the build type's flags. Compiled with -Og and line tables it costs less than half of -O2 -g, which made
# the test programs most of a clean build; a failure's stack still names file and line.
function(veltrin_test_code target)
  target_compile_options(${target} PRIVATE "$<$<NOT:$<CONFIG:Debug>>:-Og;-g1>")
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

# veltrin_test(<name> [LINKS <targets...>] [SEPARATE_SUITES <suites...>])
# One GoogleTest program made of every .cpp in the calling folder, registered with CTest suite by suite;
# the cases of a suite in SEPARATE_SUITES each run in a process of their own.
function(veltrin_test name)
  cmake_parse_arguments(ARG "" "" "LINKS;SEPARATE_SUITES" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  add_executable(${name} ${sources} "${CMAKE_SOURCE_DIR}/tests/support/env/TestEnvironment.cpp"
                         "${CMAKE_SOURCE_DIR}/tests/support/env/TestMain.cpp")
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} veltrin_test_support GTest::gtest GTest::gmock)
  target_include_directories(${name} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}")
  add_dependencies(${name} veltrin_resources)
  veltrin_warnings(${name})
  veltrin_batched(${name})
  veltrin_test_code(${name})
  # Each test program gives itself per-user folders of its own (tests/support/env); the suite's guard
  # checks after them all that the person's default data home is untouched.
  veltrin_test_suites(${name} SEPARATE ${ARG_SEPARATE_SUITES}
    PROPERTIES ENVIRONMENT "VELTRIN_RESOURCES=${VELTRIN_BUILD_RESOURCES}"
               TIMEOUT 900
               FIXTURES_REQUIRED ${VELTRIN_TEST_HOMES_FIXTURE})
endfunction()

# veltrin_test_suites(<target> [SEPARATE <suites...>] PROPERTIES <name> <value>...)
# Registers the GoogleTest program <target> with CTest one suite per process (cmake/TestSuites.cmake), when
# CTest starts: the program's list of cases is read then, as the program stands.
set(VELTRIN_TEST_SUITES_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/TestSuites.cmake")
function(veltrin_test_suites target)
  cmake_parse_arguments(ARG "" "" "SEPARATE;PROPERTIES" ${ARGN})
  set(registration "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake")
  set(separate "")
  foreach(item IN LISTS ARG_SEPARATE)
    string(APPEND separate " [==[${item}]==]")
  endforeach()
  set(properties "")
  foreach(item IN LISTS ARG_PROPERTIES)
    string(APPEND properties " [==[${item}]==]")
  endforeach()
  file(GENERATE OUTPUT "${registration}" CONTENT
"set(suites_program [==[$<TARGET_FILE:${target}>]==])
set(suites_file [==[${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake]==])
set(suites_registration [==[${registration}]==])
set(suites_working_dir [==[${CMAKE_CURRENT_BINARY_DIR}]==])
set(suites_separate${separate})
set(suites_properties${properties})
include([==[${VELTRIN_TEST_SUITES_SCRIPT}]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${registration}")
endfunction()

# The fixture every test requires: its set-up notes the person's default data home and makes the folders
# below, its clean-up (after every other test) fails when anything changed there.
set(VELTRIN_TEST_HOMES_FIXTURE VeltrinTestHomes)
set(VELTRIN_TEST_HOMES "${CMAKE_BINARY_DIR}/test-homes")

# veltrin_tests_stay_home()
# For the tests registered with add_test in the calling folder (programs that are no test program of
# ours: tools, scripts, configure runs): per-user folders below the build folder instead of the person's,
# no VELTRIN_HOME of the person's, and the guard's fixture. Call it after the folder's add_test calls.
function(veltrin_tests_stay_home)
  get_property(tests DIRECTORY PROPERTY TESTS)
  set(tools "${VELTRIN_TEST_HOMES}/tools")
  foreach(test IN LISTS tests)
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT
      "HOME=${tools}/home" "XDG_DATA_HOME=${tools}/data" "XDG_CONFIG_HOME=${tools}/config"
      "XDG_STATE_HOME=${tools}/state" "XDG_CACHE_HOME=${VELTRIN_TEST_HOMES}/cache"
      "XDG_RUNTIME_DIR=${VELTRIN_TEST_HOMES}/runtime")
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT_MODIFICATION "VELTRIN_HOME=unset:")
    set_property(TEST ${test} APPEND PROPERTY FIXTURES_REQUIRED ${VELTRIN_TEST_HOMES_FIXTURE})
    set_property(GLOBAL APPEND PROPERTY VELTRIN_TESTS_AT_HOME ${test})
  endforeach()
endfunction()

# Fails the configure for a test registered with add_test below `dir` that veltrin_tests_stay_home did not
# reach: it would run in the person's own folders.
function(veltrin_check_tests_stay_home dir)
  get_property(tests DIRECTORY "${dir}" PROPERTY TESTS)
  get_property(covered GLOBAL PROPERTY VELTRIN_TESTS_AT_HOME)
  foreach(test IN LISTS tests)
    if(NOT test IN_LIST covered)
      message(FATAL_ERROR "The test ${test} (${dir}) runs in the person's own folders: call "
                          "veltrin_tests_stay_home() after its add_test.")
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    veltrin_check_tests_stay_home("${subdirectory}")
  endforeach()
endfunction()

# veltrin_benchmark(<name> <source> [LINKS <targets...>])
function(veltrin_benchmark name source)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} veltrin_build_folders benchmark::benchmark)
  veltrin_warnings(${name})
  # Optimized as the program is; a profile needs no more than line tables, which compile in less time.
  target_compile_options(${name} PRIVATE "$<$<CONFIG:RelWithDebInfo>:-g1>")
endfunction()
