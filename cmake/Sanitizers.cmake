if(VELTRIN_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)

  # Every test of the sanitized suite, and every child it starts, reports a fault with the stack that
  # led to it: AddressSanitizer always does, UBSan only when asked. CTest reads this file before it runs
  # any test; options the caller set come after these and so win.
  set(sanitizer_environment "${CMAKE_BINARY_DIR}/SanitizerEnvironment.cmake")
  file(WRITE "${sanitizer_environment}" [=[
if("$ENV{UBSAN_OPTIONS}" STREQUAL "")
  set(ENV{UBSAN_OPTIONS} "print_stacktrace=1")
else()
  set(ENV{UBSAN_OPTIONS} "print_stacktrace=1:$ENV{UBSAN_OPTIONS}")
endif()
]=])
  set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY TEST_INCLUDE_FILES "${sanitizer_environment}")
endif()
