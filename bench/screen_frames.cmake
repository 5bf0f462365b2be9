# Screen frames: Home with 20 rows in both orientations and the accounts screen, drawn as the window draws
# its first frame and as it draws every picture anew.
if(TARGET veltrin_shell AND TARGET platform_display_core)
  veltrin_benchmark(bench_screen_frames ${CMAKE_CURRENT_SOURCE_DIR}/bench_screen_frames.cpp LINKS veltrin_shell
                    platform_display_core)
  add_dependencies(bench_screen_frames veltrin_resources)
endif()
