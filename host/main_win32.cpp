// Entry point on Windows: only the command line (the text after the program's own name)
// is read; the module handle comes from GetModuleHandleA inside the show.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "host/show.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR command_line, int) { return run_show(command_line); }
