if(VELTRIN_SANITIZE)
  # Line tables are all a report's stack needs: full debug info on instrumented code doubles the compile
  # time. -O1 is the sanitizers' usual level.
  foreach(type RELWITHDEBINFO RELEASE)
    set(CMAKE_C_FLAGS_${type} "-O1 -g1 -DNDEBUG")
    set(CMAKE_CXX_FLAGS_${type} "-O1 -g1 -DNDEBUG")
  endforeach()
  set(VELTRIN_SANITIZER_OPTIONS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_compile_options(${VELTRIN_SANITIZER_OPTIONS})
  add_link_options(-fsanitize=address,undefined)
  set(VELTRIN_INSTRUMENTED ON)

  # Every test of the sanitized suite, and every child it starts, reports a fault with the stack that
  # led to it: AddressSanitizer always does, UBSan only when asked. UBSan also reads the few reports
  # that are not ours to silence (UbsanSuppressions.txt). CTest reads this file before it runs any
  # test; options the caller set come after these and so win.
  set(sanitizer_environment "${CMAKE_BINARY_DIR}/SanitizerEnvironment.cmake")
  set(ubsan_defaults "print_stacktrace=1:suppressions=${CMAKE_SOURCE_DIR}/cmake/UbsanSuppressions.txt")
  file(WRITE "${sanitizer_environment}" "
if(\"\$ENV{UBSAN_OPTIONS}\" STREQUAL \"\")
  set(ENV{UBSAN_OPTIONS} \"${ubsan_defaults}\")
else()
  set(ENV{UBSAN_OPTIONS} \"${ubsan_defaults}:\$ENV{UBSAN_OPTIONS}\")
endif()
")
  set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY TEST_INCLUDE_FILES "${sanitizer_environment}")
endif()

# veltrin_test_folder()
# Called first in a folder of test code (the test programs, their support, the gallery's tours): under the
# sanitizers its code compiles as CI's plain build compiles it, without instrumentation, while the libraries,
# the program and the stand-in service it links keep theirs. Instrumenting the tests' own code would double
# its compile and run time, and with the plain build's options the compiler cache serves its objects from the
# plain pass. The links keep the sanitizers' runtime. The price: the product's header code (inline functions,
# templates) that a test object also holds runs from the test's uninstrumented copy, which the linker keeps as
# the first it meets (docs/ci.md says what runs without the sanitizers).
macro(veltrin_test_folder)
  if(VELTRIN_SANITIZE)
    get_directory_property(test_folder_options COMPILE_OPTIONS)
    list(REMOVE_ITEM test_folder_options ${VELTRIN_SANITIZER_OPTIONS})
    set_directory_properties(PROPERTIES COMPILE_OPTIONS "${test_folder_options}")
    foreach(language C CXX)
      set(CMAKE_${language}_FLAGS_RELWITHDEBINFO "${VELTRIN_LINE_TABLES_FLAGS}")
    endforeach()
    set(VELTRIN_INSTRUMENTED OFF)
  endif()
endmacro()
