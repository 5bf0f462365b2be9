# Snippet engine: one keystroke's lookup with a long and a short typing run; date tokens beside one
# reused date formatter.
if(TARGET veltrin_snippets)
  veltrin_benchmark(bench_snippets ${CMAKE_CURRENT_SOURCE_DIR}/bench_snippets.cpp LINKS veltrin_snippets)
endif()
