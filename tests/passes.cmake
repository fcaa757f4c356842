vantorel_test(passes_test passes_test.cpp GL)
find_package(PNG REQUIRED)
vantorel_test(export_test export_test.cpp)
target_compile_definitions(export_test PRIVATE VANTOREL_EXPORT="$<TARGET_FILE:vantorel-export>"
                           VANTOREL_SHADERS_DIR="${CMAKE_SOURCE_DIR}/shaders")
target_link_libraries(export_test PRIVATE PNG::PNG vantorel_export_request)
