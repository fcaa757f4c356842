vantorel_test(host_test host_test.cpp UNIT)
vantorel_test(timeline_test timeline_test.cpp UNIT)
vantorel_test(program_build_test program_build_test.cpp GL)
vantorel_test(show_run_test show_run_test.cpp)
target_compile_definitions(show_run_test PRIVATE VANTOREL_BIN="$<TARGET_FILE:vantorel>")
target_link_libraries(show_run_test PRIVATE test_support)

# The full-screen prompt on a real X server: a display mode the screen cannot take, and its own.
add_test(NAME xvfb_full_screen
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/xvfb_full_screen.sh $<TARGET_FILE:vantorel>)
# The X server tests take turns: key presses and window timing are steadier one at a time.
set_tests_properties(xvfb_full_screen PROPERTIES TIMEOUT 240 ENVIRONMENT "SDL_AUDIODRIVER=dummy"
                     RESOURCE_LOCK x_server)

# Signals during the prompt and a window destroyed from outside, on a real X server.
add_test(NAME xvfb_ways_to_end
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/xvfb_ways_to_end.sh $<TARGET_FILE:vantorel>)
set_tests_properties(xvfb_ways_to_end PROPERTIES TIMEOUT 240 ENVIRONMENT "SDL_AUDIODRIVER=dummy"
                     RESOURCE_LOCK x_server)

vantorel_test(clock_probe_test clock_probe_test.cpp SERIAL)
target_compile_definitions(clock_probe_test PRIVATE VANTOREL_EXPORT="$<TARGET_FILE:vantorel-export>")
target_link_libraries(clock_probe_test PRIVATE test_support)
add_test(NAME pulseaudio_clock
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/pulseaudio_clock.sh $<TARGET_FILE:vantorel-export>)
set_tests_properties(pulseaudio_clock PROPERTIES TIMEOUT 60 RUN_SERIAL TRUE)
vantorel_test(frame_pace_test frame_pace_test.cpp UNIT)
