// Watches folders for files written, replaced, created or removed (inotify), without
// blocking. An editor that saves by writing a new file and renaming it over the old one is
// seen as well as one that writes in place.
#pragma once

#include <string>
#include <vector>

// Starts watching; false (with errno's reason on stderr) when inotify is not available.
bool shader_watch_start();

// Adds folders not watched yet; a folder that cannot be watched is skipped.
void shader_watch_add(const std::vector<std::string>& folders);

// The paths changed since the last call (folder/name), each once, in the order first seen.
std::vector<std::string> shader_watch_changes();
