// vantorel-export: stills, frame sequences, clips, the timeline, the soundtrack, the atlases,
// benchmarks and the clock probe, from the show's own renderer without a window. Each
// command is a row of the command table (commands.cpp).
#include <SDL.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "tools/export/command_common.h"
#include "tools/export/commands.h"
#include "tools/common/interrupt.h"
#include "tools/common/output_file.h"
#include "tools/export/request.h"

namespace {

void run(const ExportRequest& request) {
    if (request.command == Command::help) {
        errno = 0;
        if (std::fputs(request.help.c_str(), stdout) < 0) fail(EXIT_FAILED, output_error("-", errno));
        return;
    }
    export_command(request.command).run(request);
}

}  // namespace

int main(int argc, char** argv) {
    // Before SDL or any thread starts, so an interrupt always removes what is unfinished.
    interrupt_install();
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");

    const ExportRequest request = parse_request(argc, argv, scene_names);
    if (!request.error.empty()) {
        std::fprintf(stderr, "vantorel-export: %s\n", request.error.c_str());
        return EXIT_USAGE;
    }
    if (request.command == Command::usage) {
        std::fputs(request_usage().c_str(), stderr);
        return EXIT_USAGE;
    }
    int code = 0;
    try {
        run(request);
    } catch (const Failure& failure) {
        std::fprintf(stderr, "vantorel-export: %s\n", failure.message.c_str());
        code = failure.code;
    }
    // The outcome is settled and its file in place: a signal during the teardown (SDL,
    // the codec libraries' finalizers) would report an interrupt over a finished file.
    interrupt_hold();
    SDL_Quit();
    // Buffered output is only known to have arrived once standard output closes cleanly.
    errno = 0;
    if (std::fclose(stdout) != 0 && code == 0) {
        std::fprintf(stderr, "vantorel-export: %s\n", output_error("-", errno != 0 ? errno : EIO).c_str());
        code = EXIT_FAILED;
    }
    return code;
}
