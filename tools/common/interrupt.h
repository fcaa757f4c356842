// SIGINT, SIGTERM and SIGHUP end the exporter at once: the temporary file being written, if
// any, is removed, and the exit status is 128 + the signal (130, 143, 129).
#pragma once

// Installs the handlers and gives SIGPIPE its default action. Call first thing in main,
// before SDL or any other thread starts.
void interrupt_install();

// While held, the signals wait on the main thread; pairs may not nest. Hold around making
// or removing a temporary and changing its registration, so none escapes.
void interrupt_hold();
void interrupt_release();

// The one temporary the handler removes. Call while held. False if the path is too long
// to keep (the caller then has no safe temporary).
bool interrupt_register(const char* path);
void interrupt_unregister();
