# The web build in headless Chromium (tests/web/web_check.mjs), against this build's
# exporter and soundtrack. Registered only when the web build's folder is named, e.g.
#   -DVANTOREL_WEB_DIR=/work/main/build-web/bin   (cmake/build-web.sh makes it)
set(VANTOREL_WEB_DIR "" CACHE PATH "The web build's bin folder, for the Chromium tests")
if(VANTOREL_WEB_DIR)
  find_program(VANTOREL_NODE node REQUIRED)
  set(check ${VANTOREL_NODE} ${CMAKE_CURRENT_SOURCE_DIR}/web/web_check.mjs)
  add_test(NAME web.frames COMMAND ${check} frames ${VANTOREL_WEB_DIR} $<TARGET_FILE:vantorel-export>)
  add_test(NAME web.consecutive COMMAND ${check} consecutive ${VANTOREL_WEB_DIR} $<TARGET_FILE:vantorel-export>)
  add_test(NAME web.console COMMAND ${check} console ${VANTOREL_WEB_DIR})
  add_test(NAME web.soundtrack COMMAND ${check} soundtrack ${VANTOREL_WEB_DIR} ${VANTOREL_SOUNDTRACK})
  add_test(NAME web.show COMMAND ${check} show ${VANTOREL_WEB_DIR})
  # Chromium on the software rasteriser keeps both cores busy, and the show's clock is
  # compared with the wall clock: one at a time, with nothing beside them.
  set_tests_properties(web.frames web.consecutive web.console web.soundtrack web.show PROPERTIES
                       TIMEOUT 300 PROCESSORS 2 RESOURCE_LOCK chromium LABELS web)
endif()

# The assembler's GLSL ES form, without a browser.
vantorel_test(glsl_es_form_test glsl_es_form_test.cpp UNIT)
target_link_libraries(glsl_es_form_test PRIVATE vantorel_glsl_assembly)
