// The composer in a Web Worker (the web build): renders the soundtrack as it loads, in
// pieces of one second in time order, and posts each as it is made, {piece}: interleaved
// 16-bit stereo samples, the next of the very bytes the native build embeds; then {done}.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <vector>

#include "assets/composer/render.h"

namespace {

constexpr int64_t PIECE_FRAMES = SAMPLE_RATE;

// The samples are copied out of the wasm memory and their buffer handed over, not cloned.
// The page hears of each piece while the next is made.
EM_JS(void, post_piece, (const int16_t* samples, int count), {
    const piece = HEAP16.slice(samples >> 1, (samples >> 1) + count);
    postMessage({piece : piece}, [piece.buffer]);
});

EM_JS(void, post_done, (), { postMessage({done : true}); });

SoundtrackRender render;

}  // namespace

int main() {
    soundtrack_render_begin(render);
    std::vector<int16_t> piece(static_cast<size_t>(PIECE_FRAMES) * 2);
    for (;;) {
        const int64_t made = soundtrack_render_next(render, piece.data(), PIECE_FRAMES);
        if (made == 0) break;
        post_piece(piece.data(), static_cast<int>(made * 2));
    }
    post_done();
    return 0;
}
