# Scene building blocks and the two sphere scenes, evaluated on the GPU.

# The probes are assembled like program sources, so their includes reach the blocks.
set(probe_targets "")
foreach(probe block_probe lamp_map_probe lamp_map_pass_probe)
  set(assembled ${CMAKE_CURRENT_BINARY_DIR}/glsl/${probe}.glsl)
  add_custom_command(
    OUTPUT ${assembled}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/glsl
    COMMAND glsl_assemble ${assembled} ${CMAKE_CURRENT_SOURCE_DIR}/glsl/${probe}.glsl ${assembled}.d
    DEPENDS glsl_assemble ${CMAKE_CURRENT_SOURCE_DIR}/glsl/${probe}.glsl
    DEPFILE ${assembled}.d
    COMMENT "Assembling ${probe}.glsl")
  list(APPEND probe_targets ${assembled})
endforeach()
add_custom_target(assemble_block_probe DEPENDS ${probe_targets})

vantorel_test(scene_blocks_test scene_blocks_test.cpp GL)
add_dependencies(scene_blocks_test assemble_block_probe)
target_compile_definitions(scene_blocks_test PRIVATE
  BLOCK_PROBE_SOURCE="${CMAKE_CURRENT_BINARY_DIR}/glsl/block_probe.glsl"
  LAMP_MAP_PROBE_SOURCE="${CMAKE_CURRENT_BINARY_DIR}/glsl/lamp_map_probe.glsl"
  LAMP_MAP_PASS_PROBE_SOURCE="${CMAKE_CURRENT_BINARY_DIR}/glsl/lamp_map_pass_probe.glsl")

vantorel_test(sphere_scenes_test sphere_scenes_test.cpp GL)

# The stage-skipping copies of vantorel-export profile.
vantorel_test(stage_copies_test stage_copies_test.cpp GL)
target_link_libraries(stage_copies_test PRIVATE vantorel_stage_copies)
