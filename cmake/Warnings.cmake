# Our own code builds with warnings as errors; outside headers are included as system headers.
function(veltrin_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wno-missing-field-initializers)
endfunction()
