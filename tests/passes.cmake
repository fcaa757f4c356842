vantorel_test(passes_test passes_test.cpp GL)
find_package(PNG REQUIRED)
vantorel_test(export_test export_test.cpp)
# The exporter's command line in this process, under the sanitizers too.
vantorel_test(export_request_test export_request_test.cpp UNIT)
target_link_libraries(export_request_test PRIVATE vantorel_export)
target_compile_definitions(export_request_test PRIVATE VANTOREL_EXPORT_SEEDS="${CMAKE_CURRENT_SOURCE_DIR}/fuzz/export_args")
# GNU parallel runs the parts of a split capture as the README's recipe does.
find_program(VANTOREL_PARALLEL parallel)
target_compile_definitions(export_test PRIVATE VANTOREL_EXPORT="$<TARGET_FILE:vantorel-export>"
                           VANTOREL_SHADERS_DIR="${CMAKE_SOURCE_DIR}/shaders"
                           VANTOREL_SOUNDTRACK_FILE="${VANTOREL_SOUNDTRACK}"
                           VANTOREL_PARALLEL="${VANTOREL_PARALLEL}")
# The clips `video` writes are read back with FFmpeg's own demuxers and decoders.
find_package(PkgConfig REQUIRED)
pkg_check_modules(FFMPEG_READ REQUIRED IMPORTED_TARGET libavcodec libavformat libswscale libavutil)
target_link_libraries(export_test PRIVATE test_support PkgConfig::FFMPEG_READ vantorel_export
                      vantorel_picture_compare)

# The README's Slurm recipe on a one-node Slurm of this machine, in namespaces of its own
# (loopback network, private munge and configuration): four parts as a job array, the join
# as a job that waits for them, the result against the whole clip. Needs root (77: skipped).
add_test(NAME slurm_farm COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/slurm_farm.sh $<TARGET_FILE:vantorel-export>)
set_tests_properties(slurm_farm PROPERTIES TIMEOUT 600 SKIP_RETURN_CODE 77)

# release.sh end to end with a small screenshot: its own Linux build (the first run builds it;
# later runs only what changed), this build's generators, and the Windows and web builds
# test.sh makes when they are named.
set(release_windows "")
set(release_web "")
if(VANTOREL_WINDOWS_EXE)
  cmake_path(GET VANTOREL_WINDOWS_EXE PARENT_PATH release_windows)
  cmake_path(GET release_windows PARENT_PATH release_windows)
endif()
if(VANTOREL_WEB_DIR)
  cmake_path(GET VANTOREL_WEB_DIR PARENT_PATH release_web)
endif()
add_test(NAME release COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/release_check.sh ${CMAKE_SOURCE_DIR}
                                   ${CMAKE_BINARY_DIR} "${release_windows}" "${release_web}")
# A build and packing, nothing timed: it runs beside the suites, from the start.
set_tests_properties(release PROPERTIES TIMEOUT 3600 COST 500)

# The blur's weight profiles in the shader are the ones their generator writes today.
add_executable(blur_basis ${CMAKE_SOURCE_DIR}/shaders/blur_basis.cpp)
add_test(NAME blur_basis_current
         COMMAND ${CMAKE_COMMAND} -DGENERATOR=$<TARGET_FILE:blur_basis>
                 -DCOMMITTED=${CMAKE_SOURCE_DIR}/shaders/post/blur_basis.glsl
                 -DWRITTEN=${CMAKE_CURRENT_BINARY_DIR}/blur_basis.glsl
                 -P ${CMAKE_CURRENT_SOURCE_DIR}/blur_basis_check.cmake)

# The scene drawn at a scale: the text's pixels and the upscale, with the exporter's filters.
vantorel_test(scaled_frame_test scaled_frame_test.cpp GL)
target_link_libraries(scaled_frame_test PRIVATE vantorel_picture_compare)
