// Entry points of the web build, called by the page (host/web/index.html): the atlases
// handed over, Play starting the show with the page's size and full-screen choice, the browser's animation frames run it,
// and its end (by itself or by Escape) hands the page back to its start view, which shows the
// run's figures (frame_stats.h) as the end line says them on the console. With ?test
// the page also draws single frames the way `vantorel-export frame` does, and follows a
// run of the show's frames (their demo times from a list) with their pixels.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cstring>
#include <string>
#include <vector>

#include "audio/clock.h"
#include "audio/voice.h"
#include "direction/configured_size.h"
#include "direction/passes.h"
#include "direction/targets.h"
#include "direction/timeline.h"
#include "host/demo_window.h"
#include "host/exit_codes.h"
#include "host/frame_stats.h"
#include "host/platform.h"
#include "host/platform_web.h"
#include "host/show.h"

namespace {

// Tells the page that the show is over, with its exit code (0: ended or ended by the viewer).
EM_JS(void, page_show_ended, (int code), {
    if (Module.vantorelEnded) Module.vantorelEnded(code);
});

// Tests only: a run of the show's frames that the page follows (window.vantorel.run):
// -1 for none, else which pictures of each frame it reads (bit k for Target k). It hears of
// each frame drawn, then gets its pictures.
EM_JS(int, page_run_targets, (), {
    const run = Module.vantorelTestRun;
    return run ? run.targets : -1;
});
EM_JS(void, page_run_picture, (int target, const unsigned char* rgba, int width, int height), {
    Module.vantorelTestRun.picture(target, HEAPU8.subarray(rgba, rgba + width * height * 4), width, height);
});
EM_JS(void, page_run_frame_starting, (), { Module.vantorelTestRun.starting(); });
EM_JS(void, page_run_frame_drawn, (float t, float scale, int map_light), {
    Module.vantorelTestRun.drawn(t, scale, map_light !== 0);
});

// The show is over: the loop stops with this callback's EM_FALSE. The end line goes to the
// console as a plain message (stdout), not as a warning.
EM_BOOL show_over(int code) {
    if (code == EXIT_OK) {
        show_end();
        show_report(stdout);
    }
    page_show_ended(code);
    return EM_FALSE;
}

EM_BOOL animation_frame(double, void*) {
    // While the page is hidden or the context lost nothing is drawn; the sound and the
    // clock go on, and so do Escape and the end. The next frame drawn is at the sound's
    // time; after a loss the programs, atlases and targets are made again first.
    if (web_picture() == WebPicture::hidden || web_picture() == WebPicture::lost) {
        const bool quit = platform_drain_messages() || demo_time() > DEMO_END_TIME;
        return quit ? show_over(EXIT_OK) : EM_TRUE;
    }
    if (web_picture() == WebPicture::restored) {
        web_picture_rebuilt();
        if (const int code = show_start_gl(); code != EXIT_OK) return show_over(code);
    }
    // The page reads the sound's time as the frame reads the demo time, so that how long
    // the frame then takes does not count.
    const int targets = page_run_targets();
    if (targets >= 0) page_run_frame_starting();
    // The light and scale this frame draws with (they do not depend on the time): the pace
    // keeper takes in the frame's time only after planning it.
    const FramePlan drawn = show_plan(0.f);
    const bool going_on = show_frame();
    if (targets >= 0) {
        // The page hears of the frame before a read-back waits for the GL to finish it;
        // the pictures are read before the callback returns, while the drawing buffer
        // still holds the frame.
        page_run_frame_drawn(show_progress.last_demo_time, drawn.scale, drawn.light == Light::map ? 1 : 0);
        for (const Target target : {Target::final_frame, Target::scene, Target::glow}) {
            if ((targets & (1 << static_cast<int>(target))) == 0) continue;
            int width = 0, height = 0;
            const std::vector<unsigned char> pixels = read_target(target, 4, &width, &height, drawn.scale);
            page_run_picture(static_cast<int>(target), pixels.data(), width, height);
        }
    }
    return going_on ? EM_TRUE : show_over(EXIT_OK);
}

// The two text atlases as the page unpacked them from atlases.rgba.gz: A, then B.
std::vector<unsigned char> atlas_bytes;

// The test view's GL, started for one size and kept while the size stays.
bool test_started = false;
std::vector<unsigned char> test_pixels;
int test_width = 0, test_height = 0;

}  // namespace

// Tests only: how many GL objects of each kind Emscripten's tables hold.
EM_JS(void, page_test_hooks, (), {
    Module.vantorelGlObjects = () => {
        const counts = {};
        for (const kind of ["programs", "shaders", "textures", "framebuffers", "renderbuffers"])
            counts[kind] = GL[kind].filter((object) => object).length;
        return counts;
    };
});

int main() {
    page_test_hooks();
    return 0;
}

// Where the page puts the unpacked atlases (both, A first), before Play or a test frame.
extern "C" EMSCRIPTEN_KEEPALIVE unsigned char* web_atlas_buffer() {
    atlas_bytes.resize(2 * ATLAS_BYTES);
    return atlas_bytes.data();
}

// The atlases are in place: the targets upload them from there.
extern "C" EMSCRIPTEN_KEEPALIVE void web_atlases_filled() {
    atlas_a_pixels = atlas_bytes.data();
    atlas_b_pixels = atlas_bytes.data() + ATLAS_BYTES;
}

// command_line: the size and options as the show's command line gives them ("1280x720",
// "640x360 --exact"); budget_ms: the time a frame should fit in place of the display's
// interval, or 0. Called from the Play click, so that the sound may start and full screen
// was granted by the page.
extern "C" EMSCRIPTEN_KEEPALIVE int web_play(const char* command_line, int full_screen, double budget_ms) {
    if (test_started) {
        window_close(&demo_window);
        test_started = false;
    }
    show_begin(command_line);
    if (budget_ms > 0.) show_pacing.budget_ms = budget_ms;
    const int code = show_start(full_screen != 0);
    if (code != EXIT_OK) {
        page_show_ended(code);
        return code;
    }
    emscripten_request_animation_frame_loop(animation_frame, nullptr);
    return EXIT_OK;
}

// The page's clock probe (tests and tools): the soundtrack started as the show starts it,
// and the demo time read as each frame reads it.
extern "C" EMSCRIPTEN_KEEPALIVE void web_clock_probe_start() { soundtrack_start(); }
extern "C" EMSCRIPTEN_KEEPALIVE float web_demo_time() { return demo_time(); }

extern "C" EMSCRIPTEN_KEEPALIVE double web_frames_drawn() {
    return static_cast<double>(show_progress.frames_drawn);
}
extern "C" EMSCRIPTEN_KEEPALIVE float web_last_demo_time() { return show_progress.last_demo_time; }

// The figures of the run so far (or the last run): frames, median frame time in ms,
// smallest and largest scale, and 1 when the map light was drawn; and the end line itself.
extern "C" EMSCRIPTEN_KEEPALIVE const double* web_frame_stats() {
    static double figures[5];
    figures[0] = static_cast<double>(frame_stats.frames);
    figures[1] = frame_stats_median_ms();
    figures[2] = frame_stats.scale_min;
    figures[3] = frame_stats.scale_max;
    figures[4] = frame_stats.map_light ? 1. : 0.;
    return figures;
}
extern "C" EMSCRIPTEN_KEEPALIVE const char* web_frame_stats_line() {
    static std::string line;
    line = frame_stats_line();
    return line.c_str();
}

// One still as `vantorel-export frame` draws it: target 0 the frame, 1 the scene target, 2
// the glow target; scene_name empty for the timeline's scene and scene time, else a scene's
// name with its scene time. Returns the RGBA pixels, top row first (their size from
// web_test_frame_width and _height), or null when the scene is unknown or the GL start-up
// failed (its message is shown).
extern "C" EMSCRIPTEN_KEEPALIVE const unsigned char* web_test_frame(float t, int width, int height,
                                                                    int target,
                                                                    const char* scene_name,
                                                                    float scene_time) {
    int scene = -1;
    for (int i = 0; i < SCENE_COUNT && scene_name[0] != '\0'; ++i)
        if (std::strcmp(scene_name, scene_names[i]) == 0) scene = i;
    if (scene_name[0] != '\0' && scene < 0) return nullptr;
    if (test_started && (configured_size.width != width || configured_size.height != height)) {
        window_close(&demo_window);
        test_started = false;
    }
    if (!test_started) {
        configured_size = ConfiguredSize{width, height};
        if (!window_init(&demo_window) || show_start_gl() != EXIT_OK) return nullptr;
        test_started = true;
    }
    FramePlan plan = still_plan(t, scene, scene_time);
    plan.light = show_light;
    frame_passes(plan, render_targets);
    test_pixels = read_target(static_cast<Target>(target), 4, &test_width, &test_height);
    return test_pixels.data();
}

// Tests and tools: the show's frames and the test stills with the map light (1) or the
// exact light (0).
extern "C" EMSCRIPTEN_KEEPALIVE void web_set_light(int map) { show_light = map != 0 ? Light::map : Light::exact; }

extern "C" EMSCRIPTEN_KEEPALIVE int web_test_frame_width() { return test_width; }
extern "C" EMSCRIPTEN_KEEPALIVE int web_test_frame_height() { return test_height; }
