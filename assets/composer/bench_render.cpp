// How fast the whole soundtrack renders on one core: vantorel_composer runs in every
// build, so it has to stay far faster than real time.
#include <benchmark/benchmark.h>

#include "assets/composer/render.h"
#include "assets/composer/timing.h"

static void BM_RenderSoundtrack(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<int16_t> pcm = render_soundtrack();
        benchmark::DoNotOptimize(pcm.data());
    }
    const double music_seconds = static_cast<double>(SOUNDTRACK_LENGTH) / SAMPLE_RATE;
    // Seconds of music per second of rendering on the one core it runs on (CPU time, so
    // other work on the machine does not count against it).
    state.counters["x_realtime"] =
        benchmark::Counter(music_seconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderSoundtrack)->Unit(benchmark::kMillisecond)->MinTime(3.0);

BENCHMARK_MAIN();
