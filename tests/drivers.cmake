# Every frame on every driver: consecutive frames of the frame loop against the exporter's
# stills with each draw checked (errors, driver messages, feedback loops), the stills of
# Mesa's other drivers against llvmpipe's, and every program through the reference compiler.
find_package(PNG REQUIRED)
vantorel_test(frame_run_test frame_run_test.cpp gl_state_check.cpp GL)
target_compile_definitions(frame_run_test PRIVATE VANTOREL_EXPORT="$<TARGET_FILE:vantorel-export>")
target_link_libraries(frame_run_test PRIVATE PNG::PNG)
add_dependencies(frame_run_test vantorel-export)

add_test(NAME glslang
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/glslang_check.sh $<TARGET_FILE:glsl_assemble>
                 ${CMAKE_SOURCE_DIR}/shaders ${VANTOREL_ASSEMBLED_SHADERS_DIR})

# The same checks on softpipe (which needs its version raised to take the show's programs)
# and on zink over lavapipe (reached through GLX on a private Xvfb: it offers no EGL
# device), at small sizes: both draw far slower than llvmpipe.
set(llvmpipe_env "GALLIUM_DRIVER=llvmpipe MESA_GL_VERSION_OVERRIDE= MESA_GLSL_VERSION_OVERRIDE= MESA_LOADER_DRIVER_OVERRIDE= LIBGL_KOPPER_DISABLE= SDL_VIDEODRIVER=offscreen DISPLAY=")
set(driver_cases "FrameRun.DirectTaps*:FrameRun.StateCheck*:DriverComparison.*")
add_test(NAME drivers.softpipe
         COMMAND env GALLIUM_DRIVER=softpipe MESA_GL_VERSION_OVERRIDE=4.4COMPAT MESA_GLSL_VERSION_OVERRIDE=440
                 VANTOREL_TEST_RENDERER=softpipe "VANTOREL_TEST_REFERENCE_ENV=${llvmpipe_env}"
                 $<TARGET_FILE:frame_run_test> --gtest_filter=${driver_cases})
add_test(NAME drivers.zink
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/with_xvfb.sh
                 env MESA_LOADER_DRIVER_OVERRIDE=zink LIBGL_KOPPER_DISABLE=true VANTOREL_TEST_RENDERER=zink
                 "VANTOREL_TEST_REFERENCE_ENV=${llvmpipe_env}"
                 $<TARGET_FILE:frame_run_test> --gtest_filter=${driver_cases})
set_tests_properties(drivers.softpipe drivers.zink PROPERTIES TIMEOUT 1200 LABELS drivers)
set_tests_properties(drivers.zink PROPERTIES RESOURCE_LOCK x_server)
