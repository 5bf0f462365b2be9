# Configures the project twice with Google Test hidden: for the program alone (VELTRIN_TESTS=AUTO) the
# configure succeeds and leaves the tests out; for the tests (VELTRIN_TESTS=ON) it stops and says what
# is missing.
function(configure folder tests result output)
  file(REMOVE_RECURSE "${folder}")
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${folder}" -G "${GENERATOR}" -DVELTRIN_TESTS=${tests}
            -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
    RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${result} "${code}" PARENT_SCOPE)
  set(${output} "${out}${err}" PARENT_SCOPE)
endfunction()

configure("${WORK_DIR}/program" AUTO code output)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "the program's configure failed without Google Test:\n${output}")
endif()
if(EXISTS "${WORK_DIR}/program/tests" OR NOT EXISTS "${WORK_DIR}/program/app")
  message(FATAL_ERROR "the program's configure should leave the tests out and keep the program")
endif()

configure("${WORK_DIR}/tests" ON code output)
if(code EQUAL 0)
  message(FATAL_ERROR "the tests' configure succeeded without Google Test")
endif()
if(NOT output MATCHES "Google Test is needed for the tests")
  message(FATAL_ERROR "the tests' configure failed without saying why:\n${output}")
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
