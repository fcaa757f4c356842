// OpenGL declarations for the whole program: the 1.1 functions the system library exports,
// and the types and constants of the later ones, which are looked up at run time.
#pragma once

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif
#include <GL/gl.h>
#include <GL/glext.h>
