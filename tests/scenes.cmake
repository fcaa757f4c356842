# Scene building blocks and the two sphere scenes, evaluated on the GPU.

# The block probe is assembled like a program source, so its includes reach the blocks.
set(block_probe ${CMAKE_CURRENT_BINARY_DIR}/glsl/block_probe.glsl)
add_custom_command(
  OUTPUT ${block_probe}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/glsl
  COMMAND glsl_assemble ${block_probe} ${CMAKE_CURRENT_SOURCE_DIR}/glsl/block_probe.glsl ${block_probe}.d
  DEPENDS glsl_assemble ${CMAKE_CURRENT_SOURCE_DIR}/glsl/block_probe.glsl
  DEPFILE ${block_probe}.d
  COMMENT "Assembling block_probe.glsl")
add_custom_target(assemble_block_probe DEPENDS ${block_probe})

vantorel_test(scene_blocks_test scene_blocks_test.cpp GL)
add_dependencies(scene_blocks_test assemble_block_probe)
target_compile_definitions(scene_blocks_test PRIVATE BLOCK_PROBE_SOURCE="${block_probe}")

vantorel_test(sphere_scenes_test sphere_scenes_test.cpp GL)

# The stage-skipping copies of vantorel-export profile.
vantorel_test(stage_copies_test stage_copies_test.cpp ${CMAKE_SOURCE_DIR}/tools/export/stage_copies.cpp GL)
