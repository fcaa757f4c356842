#include "tools/common/interrupt.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr size_t PENDING_PATH_MAX = 4096;

// Written by the main thread only while the signals are held there, and read by the
// handler only on the main thread, so the handler never sees half a path.
char pending_path[PENDING_PATH_MAX];
volatile sig_atomic_t has_pending = 0;

pthread_t main_thread;
sigset_t interrupt_signals;

extern "C" void on_interrupt(int signal_number) {
    if (!pthread_equal(pthread_self(), main_thread)) {
        // Another thread (audio, GL workers) caught it: pass it on to the main thread, whose
        // mask says when a temporary may be removed.
        const int saved = errno;
        pthread_kill(main_thread, signal_number);
        errno = saved;
        return;
    }
    if (has_pending) unlink(pending_path);
    _exit(128 + signal_number);
}

}  // namespace

void interrupt_install() {
    main_thread = pthread_self();
    sigemptyset(&interrupt_signals);
    sigaddset(&interrupt_signals, SIGINT);
    sigaddset(&interrupt_signals, SIGTERM);
    sigaddset(&interrupt_signals, SIGHUP);  // the terminal or the ssh connection went away

    struct sigaction action {};
    action.sa_handler = on_interrupt;
    action.sa_mask = interrupt_signals;
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);

    // A closed reader of standard output ends the command quietly, even if the parent
    // left SIGPIPE ignored or any of these blocked.
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigaction(SIGPIPE, &default_action, nullptr);
    sigset_t unblock = interrupt_signals;
    sigaddset(&unblock, SIGPIPE);
    pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
}

void interrupt_hold() { pthread_sigmask(SIG_BLOCK, &interrupt_signals, nullptr); }

void interrupt_release() { pthread_sigmask(SIG_UNBLOCK, &interrupt_signals, nullptr); }

bool interrupt_register(const char* path) {
    const size_t length = std::strlen(path);
    if (length >= PENDING_PATH_MAX) return false;
    std::memcpy(pending_path, path, length + 1);
    has_pending = 1;
    return true;
}

void interrupt_unregister() { has_pending = 0; }
