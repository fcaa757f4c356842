// Run under Wine by the smoke test: the clock probe of `vantorel-export clock` over the
// Windows voice (XAudio2), which the exporter, a Linux program, cannot reach. Takes the
// seconds to run (default 3) and prints the same report.
#include <cstdio>
#include <cstdlib>

#include "tools/common/clock_probe.h"

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
    if (!(seconds > 0 && seconds <= 3600)) {
        std::fprintf(stderr, "usage: clock_probe [SECONDS]  (0 < SECONDS <= 3600)\n");
        return 2;
    }
    const ClockReport report = clock_probe_run(seconds);
    return clock_report_print(report, stdout) && std::fflush(stdout) == 0 ? 0 : 1;
}
