# Regular-expression layer: the tweet scanners' three patterns beside direct ICU calls.
if(TARGET veltrin_store)
  veltrin_benchmark(bench_regex ${CMAKE_CURRENT_SOURCE_DIR}/bench_regex.cpp LINKS veltrin_store ICU::uc ICU::i18n)
endif()
