// Sound: the soundtrack as a WAV file, and its clock read on this machine's audio device.
#include <cerrno>
#include <cstdio>
#include <string>

#include "audio/soundtrack.h"
#include "tools/common/clock_probe.h"
#include "tools/export/command_common.h"
#include "tools/export/commands.h"
#include "tools/common/output_file.h"
#include "tools/export/soundtrack_made.h"
#include "tools/export/wav_file.h"

void run_audio(const ExportRequest& request) {
    // An output that cannot be written is refused before the soundtrack is made.
    std::string error;
    OutputFile out;
    if (!output_open(request.output, &out, &error)) fail(EXIT_FAILED, error);
    if (!write_wav(&out, soundtrack_made(), SOUNDTRACK_BYTES, SOUNDTRACK_RATE, &error)) fail(EXIT_FAILED, error);
}

// Reads the demo time against the wall clock on whatever sound device the user's
// environment picks: unlike bench, no driver is forced.
void run_clock(const ExportRequest& request) {
    soundtrack_made();  // the voice plays soundtrack_pcm
    const ClockReport report = clock_probe_run(request.clock_seconds);
    errno = 0;
    if (!clock_report_print(report, stdout)) fail(EXIT_FAILED, output_error("-", errno != 0 ? errno : EIO));
}
