# Included into the project by release.sh (CMAKE_PROJECT_INCLUDE): the programs carry SDL2
# and the C++ runtime inside, so a stock desktop Linux needs only its OpenGL driver (and,
# for the exporter, FFmpeg's and libpng's shared libraries) to run them.
string(APPEND CMAKE_EXE_LINKER_FLAGS " -static-libstdc++ -static-libgcc -Wl,--as-needed")

# SDL2's target is made by pkg-config further down the tree; once the tree is read it is
# pointed at the static archive and what the archive itself needs.
function(vantorel_link_sdl2_statically)
    if(NOT TARGET PkgConfig::SDL2)
        message(FATAL_ERROR "release: no SDL2 target to link statically")
    endif()
    execute_process(COMMAND pkg-config --static --libs sdl2 OUTPUT_VARIABLE libs
                    OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(libs UNIX_COMMAND "${libs}")
    list(TRANSFORM libs REPLACE "^-lSDL2$" "-l:libSDL2.a")
    set_property(TARGET PkgConfig::SDL2 PROPERTY INTERFACE_LINK_LIBRARIES "${libs}")
endfunction()
cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL vantorel_link_sdl2_statically)
