#include "audio/alsa_quiet.h"

#include <dlfcn.h>

namespace {

// libasound's error handler: source file, line, function, error number, then printf's.
using AlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);

// The show says in one line of its own what a missing device means.
void ignore_alsa_error(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void quiet_alsa_errors() {
    static bool done = false;
    if (done) return;
    done = true;
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (alsa == nullptr) return;
    using SetHandler = int (*)(AlsaErrorHandler);
    const auto set_handler = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (set_handler != nullptr) set_handler(ignore_alsa_error);
}
