/*
 * Defines the shared window record; its handles start out null.
 */
#include "host/demo_window.h"

DemoWindow demo_window;
