// Process exit codes of the show.
#pragma once

enum ExitCode {
    EXIT_OK = 0,           // the show ended by itself or the viewer ended it
    EXIT_WINDOW = 2,       // the window or its OpenGL context could not be made
    EXIT_GL_ENTRY = 3,     // an OpenGL function is missing, or the context is not 4.4 compatibility
    EXIT_PROGRAM = 4,      // a shader program did not build
    EXIT_FRAMEBUFFER = 5,  // the scene target could not be completed
};
