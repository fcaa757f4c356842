// The composer in a Web Worker (the web build): renders the soundtrack as it loads and
// posts {progress} messages (0 to 1) while it works, then {pcm}: the interleaved 16-bit
// stereo samples, the very bytes the native build embeds.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <vector>

#include "assets/composer/render.h"

namespace {

EM_JS(void, post_progress, (double share), { postMessage({progress : share}); });

// The samples are copied out of the wasm memory and their buffer handed over, not cloned.
EM_JS(void, post_pcm, (const int16_t* samples, int count), {
    const pcm = HEAP16.slice(samples >> 1, (samples >> 1) + count);
    postMessage({pcm : pcm}, [pcm.buffer]);
});

void progress(int64_t done, int64_t total) {
    post_progress(static_cast<double>(done) / static_cast<double>(total));
}

}  // namespace

int main() {
    RenderOptions options;
    options.progress = progress;
    const std::vector<int16_t> pcm = render_soundtrack(options);
    post_pcm(pcm.data(), static_cast<int>(pcm.size()));
    return 0;
}
