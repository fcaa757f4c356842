# Every frame on every driver: consecutive frames of the frame loop against the exporter's
# stills with each draw checked (errors, driver messages, feedback loops), the stills of
# Mesa's other drivers against llvmpipe's, and every program through the reference compiler.
find_package(PNG REQUIRED)
vantorel_test(frame_run_test frame_run_test.cpp gl_state_check.cpp GL)
target_compile_definitions(frame_run_test PRIVATE VANTOREL_EXPORT="$<TARGET_FILE:vantorel-export>")
target_link_libraries(frame_run_test PRIVATE test_support)
add_dependencies(frame_run_test vantorel-export)

add_test(NAME glslang
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/glslang_check.sh $<TARGET_FILE:glsl_assemble>
                 ${CMAKE_SOURCE_DIR}/shaders ${VANTOREL_ASSEMBLED_SHADERS_DIR} ${VANTOREL_PROGRAMS})

# The same checks on softpipe (which needs its version raised to take the show's programs)
# and on zink over lavapipe (which zink takes only when software drawing is asked for), at
# small sizes: both draw far slower than llvmpipe.
set(llvmpipe_env "GALLIUM_DRIVER=llvmpipe MESA_GL_VERSION_OVERRIDE= MESA_GLSL_VERSION_OVERRIDE= LIBGL_ALWAYS_SOFTWARE=")
set(driver_cases "FrameRun.DirectTaps*:FrameRun.RowSumsWithAStandIn*:FrameRun.StateCheck*:DriverComparison.*")
# softpipe has no JIT: a 320 x 180 frame of the show takes it minutes, so it runs the
# tiny sizes and the row sums with a stand-in scene only.
set(softpipe_cases "FrameRun.DirectTapsAtATinySize*:FrameRun.RowSumsWithAStandIn*:FrameRun.StateCheck*:DriverComparison.Stills*")
add_test(NAME drivers.softpipe
         COMMAND env GALLIUM_DRIVER=softpipe MESA_GL_VERSION_OVERRIDE=4.4COMPAT MESA_GLSL_VERSION_OVERRIDE=440
                 VANTOREL_TEST_RENDERER=softpipe "VANTOREL_TEST_REFERENCE_ENV=${llvmpipe_env}"
                 $<TARGET_FILE:frame_run_test> --gtest_filter=${softpipe_cases})
add_test(NAME drivers.zink
         COMMAND env GALLIUM_DRIVER=zink LIBGL_ALWAYS_SOFTWARE=1 VANTOREL_TEST_RENDERER=zink
                 "VANTOREL_TEST_REFERENCE_ENV=${llvmpipe_env}"
                 $<TARGET_FILE:frame_run_test> --gtest_filter=${driver_cases})
set_tests_properties(drivers.softpipe drivers.zink PROPERTIES TIMEOUT 1200 LABELS drivers)
# softpipe draws on one thread for a minute or two: started first (CTest starts the costlier
# tests first), the other suites run beside it instead of after it.
set_tests_properties(drivers.softpipe PROPERTIES COST 1000)
