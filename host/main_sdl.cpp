// Entry point on Linux: the arguments joined by single blanks form the command-line text.
#include <SDL.h>

#include <string>

#include "host/show.h"

int main(int argc, char** argv) {
    std::string command_line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) command_line += ' ';
        command_line += argv[i];
    }
    const int code = run_show(command_line.c_str());
    SDL_Quit();
    return code;
}
