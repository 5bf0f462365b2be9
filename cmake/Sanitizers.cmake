if(VELTRIN_SANITIZE)
  # Line tables are all a report's stack needs: full debug info on instrumented code doubles the compile
  # time. -O1 is the sanitizers' usual level.
  foreach(type RELWITHDEBINFO RELEASE)
    set(CMAKE_C_FLAGS_${type} "-O1 -g1 -DNDEBUG")
    set(CMAKE_CXX_FLAGS_${type} "-O1 -g1 -DNDEBUG")
  endforeach()
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)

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
