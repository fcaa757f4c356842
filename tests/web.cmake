# The web build in headless Chromium and Firefox ESR (tests/web/web_check.mjs), against this
# build's exporter and soundtrack. Registered only when the web build's folder is named, e.g.
#   -DVANTOREL_WEB_DIR=/work/main/build-web/bin   (cmake/build-web.sh makes it)
set(VANTOREL_WEB_DIR "" CACHE PATH "The web build's bin folder, for the browser tests")
if(VANTOREL_WEB_DIR)
  find_program(VANTOREL_NODE node REQUIRED)
  set(check ${VANTOREL_NODE} ${CMAKE_CURRENT_SOURCE_DIR}/web/web_check.mjs)
  set(native --exporter $<TARGET_FILE:vantorel-export> --soundtrack ${VANTOREL_SOUNDTRACK})
  # Chromium: one browser a test (it starts in a moment).
  foreach(name frames consecutive map-light console soundtrack show pace)
    add_test(NAME web.${name} COMMAND ${check} chromium ${name} ${VANTOREL_WEB_DIR} ${native})
  endforeach()
  add_test(NAME web.lifecycle COMMAND ${check} chromium suspend,context-loss,hidden,clock ${VANTOREL_WEB_DIR} ${native})
  # Firefox draws WebGL only with an X server, and takes seconds to start: one browser for
  # the checks of each test, on a private Xvfb display.
  set(firefox ${CMAKE_CURRENT_SOURCE_DIR}/web/xvfb_run.sh ${check} firefox)
  add_test(NAME web.firefox COMMAND ${firefox} frames,soundtrack,show,suspend,context-loss,hidden,clock,pace
                                    ${VANTOREL_WEB_DIR} ${native})
  add_test(NAME web.firefox.consecutive COMMAND ${firefox} consecutive,map-light,console ${VANTOREL_WEB_DIR} ${native})
  # A browser on the software rasteriser keeps both cores busy, and the show's clock is
  # compared with the sound and the wall clock: one at a time, with nothing beside them.
  # Runs of frames at 1280 x 720 and 1920 x 1080 take tens of seconds there.
  set(web_tests web.frames web.consecutive web.map-light web.console web.soundtrack web.show web.pace web.lifecycle
                web.firefox web.firefox.consecutive)
  set_tests_properties(${web_tests} PROPERTIES TIMEOUT 300 PROCESSORS 2 RESOURCE_LOCK browser LABELS web)
  set_tests_properties(web.consecutive web.map-light web.console web.firefox web.firefox.consecutive
                     PROPERTIES TIMEOUT 900)
endif()

# The assembler's GLSL ES form, without a browser.
vantorel_test(glsl_es_form_test glsl_es_form_test.cpp UNIT)
target_link_libraries(glsl_es_form_test PRIVATE vantorel_glsl_assembly)
