# Home timeline pane: pages of 10,000 statuses beside the store's timeline page, and a filter keystroke
# over 1,300 statuses beside a plain byte search over the texts folded once.
if(TARGET veltrin_timeline)
  veltrin_benchmark(bench_timeline_pane ${CMAKE_CURRENT_SOURCE_DIR}/bench_timeline_pane.cpp LINKS veltrin_timeline)
endif()
