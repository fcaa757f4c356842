// Watches folders for files written, replaced, created or removed, without blocking
// (inotify on Linux, ReadDirectoryChangesW on Windows). An editor that saves by writing a
// new file and renaming it over the old one is seen as well as one that writes in place.
#pragma once

#include <string>
#include <vector>

// Starts watching; false (with the reason on stderr) when the system cannot watch.
bool shader_watch_start();

// Adds folders not watched yet; a folder that cannot be watched is skipped.
void shader_watch_add(const std::vector<std::string>& folders);

// The paths changed since the last call (folder/name), each once, in the order first seen.
std::vector<std::string> shader_watch_changes();
