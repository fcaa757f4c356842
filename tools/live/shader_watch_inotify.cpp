/*
 * Collects file changes from inotify for a caller that polls. shader_watch_start opens the one
 * descriptor, shader_watch_add ties each folder to a watch number, and shader_watch_changes
 * empties the queue and turns the numbers back into paths. If the start failed, the other two do
 * nothing.
 */
#include "tools/live/shader_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>

namespace {

int watch_fd = -1;
std::map<int, std::string> folders_by_watch;

// What saving a file looks like, whichever way an editor does it: written and closed, moved
// into place, created, or removed (a removed file is then reported missing by the build).
constexpr uint32_t SAVE_EVENTS = IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_DELETE | IN_MOVED_FROM;

}  // namespace

bool shader_watch_start() {
    watch_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch_fd < 0) {
        std::fprintf(stderr, "vantorel-live: cannot watch the shader files (%s); they will not reload\n",
                     std::strerror(errno));
        return false;
    }
    return true;
}

void shader_watch_add(const std::vector<std::string>& folders) {
    if (watch_fd < 0) return;
    for (const std::string& folder : folders) {
        const int wd = inotify_add_watch(watch_fd, folder.c_str(), SAVE_EVENTS);
        // Adding a folder again returns the same watch number, so its entry is simply written
        // again.
        if (wd >= 0) folders_by_watch[wd] = folder;
    }
}

std::vector<std::string> shader_watch_changes() {
    std::vector<std::string> changes;
    if (watch_fd < 0) return changes;
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        const ssize_t length = read(watch_fd, buffer, sizeof buffer);
        // The descriptor does not block: read gives -1 once the queue is empty.
        if (length <= 0) break;
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // Records vary in length, as the name follows the header. Moving on before the
            // continue below keeps a skipped event from being read forever.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            const auto folder = folders_by_watch.find(event->wd);
            if (folder == folders_by_watch.end() || event->len == 0) continue;
            const std::string path = folder->second + "/" + event->name;
            if (std::find(changes.begin(), changes.end(), path) == changes.end()) changes.push_back(path);
        }
    }
    return changes;
}
