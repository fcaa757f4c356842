// The folders watched with ReadDirectoryChangesW: one overlapped read per folder, always
// outstanding, looked at without waiting and issued again once it has delivered.
#include "tools/live/shader_watch.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

struct Watch {
    std::string folder;
    HANDLE handle = INVALID_HANDLE_VALUE;
    OVERLAPPED overlapped{};
    alignas(DWORD) unsigned char buffer[16384];
};

std::vector<std::unique_ptr<Watch>> watches;
bool started = false;

// What saving a file looks like, whichever way an editor does it: written, renamed into
// place, created or removed (a removed file is then reported missing by the build).
constexpr DWORD SAVE_CHANGES = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_SIZE;

bool issue(Watch* watch) {
    ResetEvent(watch->overlapped.hEvent);
    return ReadDirectoryChangesW(watch->handle, watch->buffer, sizeof watch->buffer, FALSE, SAVE_CHANGES, nullptr,
                                 &watch->overlapped, nullptr) != 0;
}

// A name from the change record, in the narrow spelling the rest of the tool uses.
std::string narrow(const wchar_t* name, DWORD bytes) {
    const int wide_length = static_cast<int>(bytes / sizeof(wchar_t));
    const int length = WideCharToMultiByte(CP_ACP, 0, name, wide_length, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, 0, name, wide_length, text.data(), length, nullptr, nullptr);
    return text;
}

}  // namespace

bool shader_watch_start() {
    started = true;
    return true;
}

void shader_watch_add(const std::vector<std::string>& folders) {
    if (!started) return;
    for (const std::string& folder : folders) {
        const bool watched = std::any_of(watches.begin(), watches.end(),
                                         [&](const std::unique_ptr<Watch>& w) { return w->folder == folder; });
        if (watched) continue;
        auto watch = std::make_unique<Watch>();
        watch->folder = folder;
        watch->handle = CreateFileA(folder.c_str(), FILE_LIST_DIRECTORY,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
        if (watch->handle == INVALID_HANDLE_VALUE) continue;
        watch->overlapped.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        if (watch->overlapped.hEvent == nullptr || !issue(watch.get())) {
            std::fprintf(stderr, "vantorel-live: cannot watch %s (error %lu); its files will not reload\n",
                         folder.c_str(), GetLastError());
            if (watch->overlapped.hEvent != nullptr) CloseHandle(watch->overlapped.hEvent);
            CloseHandle(watch->handle);
            continue;
        }
        watches.push_back(std::move(watch));
    }
}

std::vector<std::string> shader_watch_changes() {
    std::vector<std::string> changes;
    for (const std::unique_ptr<Watch>& watch : watches) {
        DWORD length = 0;
        if (!GetOverlappedResult(watch->handle, &watch->overlapped, &length, FALSE)) continue;  // still waiting
        // A length of 0: more changed than the buffer held; the whole folder counts.
        if (length == 0) changes.push_back(watch->folder);
        for (DWORD at = 0; length != 0 && at < length;) {
            const auto* record = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(watch->buffer + at);
            const std::string path = watch->folder + "/" + narrow(record->FileName, record->FileNameLength);
            if (std::find(changes.begin(), changes.end(), path) == changes.end()) changes.push_back(path);
            if (record->NextEntryOffset == 0) break;
            at += record->NextEntryOffset;
        }
        issue(watch.get());
    }
    return changes;
}
