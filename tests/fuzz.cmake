# libFuzzer targets, in the sanitizer build with clang: the show's command line and the
# exporter's arguments. Each test runs a fixed number of inputs from a fixed seed, starting
# from the checked-in corpus; a crash, a sanitizer report or an input that hangs fails it.
# To fuzz for longer by hand: build-sanitize/tests/NAME -max_total_time=600 DIR tests/fuzz/CORPUS
if(NOT (VANTOREL_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang"))
  return()
endif()

# vantorel_fuzz(NAME CORPUS RUNS SOURCES...): the code under test is compiled into the
# target so that libFuzzer sees its coverage.
function(vantorel_fuzz name corpus runs)
  add_executable(${name} ${ARGN})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  set(work ${CMAKE_CURRENT_BINARY_DIR}/${name}_work)
  add_test(NAME ${name}
           COMMAND sh -c "rm -rf '${work}' && mkdir -p '${work}/corpus' && exec \"$0\" -seed=1 -runs=${runs} -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix='${work}/' '${work}/corpus' '${CMAKE_CURRENT_SOURCE_DIR}/fuzz/${corpus}'"
                   $<TARGET_FILE:${name}>)
  set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT 600)
endfunction()

vantorel_fuzz(show_size_fuzz show_size 4000000
              fuzz/show_size_fuzz.cpp ${CMAKE_SOURCE_DIR}/host/command_line.cpp)
vantorel_fuzz(export_args_fuzz export_args 700000
              fuzz/export_args_fuzz.cpp ${CMAKE_SOURCE_DIR}/tools/export/request.cpp)
# The scene names come from the timeline.
target_link_libraries(export_args_fuzz PRIVATE vantorel_core)
