# libFuzzer targets, in the sanitizer build with clang: the show's command line and the
# exporter's arguments. Each test replays the checked-in corpus (the hand-written seeds and
# what longer runs found, merged down to the inputs that add coverage), then fuzzes on from
# a fixed seed for a bounded time; a crash, a sanitizer report or an input that hangs fails
# it. To fuzz for longer by hand: see "Fuzzing" in the README.
if(NOT (VANTOREL_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang"))
  return()
endif()

# vantorel_fuzz(NAME CORPUS SECONDS SOURCES...): the code under test is compiled with
# libFuzzer's coverage, in the target or in a library it links.
function(vantorel_fuzz name corpus seconds)
  add_executable(${name} ${ARGN})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set(work ${CMAKE_CURRENT_BINARY_DIR}/${name}_work)
  add_test(NAME ${name}
           COMMAND sh -c "rm -rf '${work}' && mkdir -p '${work}/corpus' && exec \"$0\" -seed=1 -max_total_time=${seconds} -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix='${work}/' '${work}/corpus' '${CMAKE_CURRENT_SOURCE_DIR}/fuzz/${corpus}'"
                   $<TARGET_FILE:${name}>)
  set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT 600)
endfunction()

vantorel_fuzz(show_size_fuzz show_size 10
              fuzz/show_size_fuzz.cpp ${CMAKE_SOURCE_DIR}/host/command_line.cpp
              ${CMAKE_SOURCE_DIR}/direction/configured_size.cpp)
# The command line's files compiled here with the fuzzer's coverage, in the show's scope.
target_include_directories(show_size_fuzz PRIVATE $<TARGET_PROPERTY:vantorel_show,INCLUDE_DIRECTORIES>)
# The exporter's library (its command table, command line and commands), compiled once with
# the fuzzer's coverage (which the exporter of this build carries along unused); the scene
# names come from the timeline.
target_compile_options(vantorel_export PRIVATE -fsanitize=fuzzer-no-link)
vantorel_fuzz(export_args_fuzz export_args 30 fuzz/export_args_fuzz.cpp)
target_link_libraries(export_args_fuzz PRIVATE vantorel_export)
