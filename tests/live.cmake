# vantorel-live's suites, when the tool is built (it needs Dear ImGui).
if(TARGET vantorel-live)
  vantorel_test(live_test live_test.cpp UNIT)
  target_link_libraries(live_test PRIVATE vantorel_live)

  vantorel_test(live_reload_test live_reload_test.cpp GL)
  target_link_libraries(live_reload_test PRIVATE vantorel_live)
  target_compile_definitions(live_reload_test PRIVATE VANTOREL_SHADERS_DIR="${CMAKE_SOURCE_DIR}/shaders")

  vantorel_test(live_voice_test live_voice_test.cpp)
  target_link_libraries(live_voice_test PRIVATE vantorel_live)

  # Driven with keys on a real X server, against the exporter's frames.
  add_test(NAME xvfb_live
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/live_xvfb.sh $<TARGET_FILE:vantorel-live>
                   $<TARGET_FILE:vantorel-export> ${CMAKE_SOURCE_DIR}/shaders)
  set_tests_properties(xvfb_live PROPERTIES TIMEOUT 300 ENVIRONMENT "SDL_AUDIODRIVER=dummy"
                       RESOURCE_LOCK x_server)
endif()
