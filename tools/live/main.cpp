// vantorel-live: the show's passes in a resizable window, with shaders that reload from
// the tree, time that can be paused, jogged and looped, and a panel.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "audio/clock.h"
#include "direction/configured_size.h"
#include "direction/passes.h"
#include "direction/targets.h"
#include "direction/timeline.h"
#include "gl/gl_dialect.h"
#include "gl/gl_entry_points.h"
#include "gl/gl_start.h"
#include "gl/programs.h"
#include "host/demo_window.h"
#include "host/exit_codes.h"
#include "host/platform.h"
#include "host/show.h"
#include "direction/gpu_timers.h"
#include "tools/live/live_gl.h"
#include "tools/live/live_keys.h"
#include "tools/live/live_options.h"
#include "tools/live/live_pace.h"
#include "tools/live/live_platform.h"
#include "tools/live/live_programs.h"
#include "tools/live/live_time.h"
#include "tools/live/live_view.h"
#include "tools/live/live_voice.h"
#include "tools/live/panel.h"
#include "tools/live/shader_watch.h"
#include "tools/live/still_png.h"

// The frame loop sets position, t and plan afresh on each pass. Keys change the other fields while
// messages are drained, and the panel leaves its wish in seek_to for the next pass.
LiveView live_view;

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The frame at the configured size, which the composite and overlay passes draw into and
// which is then scaled into the window.
struct FrameTarget {
    GLuint framebuffer = 0, colour = 0;
};

// Reads configured_size once, so the size must be settled before this runs; present_scaled later
// uses the same size as the source rectangle. False means the driver refuses the framebuffer.
bool frame_target_init(FrameTarget* target) {
    glGenTextures(1, &target->colour);
    glBindTexture(GL_TEXTURE_2D, target->colour);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, configured_size.width, configured_size.height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
    // A new texture's minifying filter expects mipmaps, and only level 0 exists here, so without
    // this line the texture would be incomplete for sampling.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glBindTexture(GL_TEXTURE_2D, 0);
    gl.glGenFramebuffers(1, &target->framebuffer);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, target->framebuffer);
    gl_attach_colour(GL_COLOR_ATTACHMENT0, target->colour);
    const GLenum attachment = GL_COLOR_ATTACHMENT0;
    gl.glDrawBuffers(1, &attachment);
    const bool complete = gl.glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return complete;
}

// The frame scaled into the window, keeping its aspect, black around it.
void present_scaled(const FrameTarget& target, int window_width, int window_height) {
    const int w = configured_size.width, h = configured_size.height;
    // Fits the width first and turns to the height if that is too tall. A 1920x1080 frame in a
    // 1000x1000 window becomes 1000x562 at y 219; in a 2000x900 window the height of 1125 is too
    // much, so it becomes 1600x900 at x 200. The products are 64-bit so that large sizes cannot
    // overflow.
    int width = window_width, height = static_cast<int>(static_cast<int64_t>(window_width) * h / w);
    if (height > window_height) {
        height = window_height;
        width = static_cast<int>(static_cast<int64_t>(window_height) * w / h);
    }
    const int x = (window_width - width) / 2, y = (window_height - height) / 2;
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, window_width, window_height);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The bind to 0 above set both the read and the draw side; only the read side changes here, so
    // the blit goes from the frame target to the window. The last bind puts both sides back on the
    // window, where the panel draws next.
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, target.framebuffer);
    live_gl.glBlitFramebuffer(0, 0, w, h, x, y, x + width, y + height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// The show's passes for the plan, into the frame target at its own size, each timed; the
// times that come back (a few frames late) go to the pace keeper with their frame's tag.
void draw_passes(const FramePlan& plan) {
    glViewport(0, 0, render_targets.width, render_targets.height);
    gpu_timers_frame_start(live_pace_tag(live_view.pace, cut_count(live_view.t), plan.light == Light::map));
    frame_passes(plan, render_targets, gpu_timers_pass_hook());
    // The time that comes back belongs to an earlier frame, so it is filed under gpu_frame_tag()
    // and not under the tag made above. Measuring from an empty time_point gives seconds since the
    // steady clock's epoch, a time stamp that never runs backwards.
    if (gpu_timers_frame_end()) live_pace_sample(&live_view.pace, gpu_frame_tag(), gpu_frame_ms(), seconds_since(Clock::time_point{}));
}

// One line on stdout for every change of time the maker asks for: where the picture is,
// where the sound's clock is, and where the device itself says it plays.
void report(const char* what) {
    // The two sound readings are taken afresh while the picture's frame comes from live_view, so
    // the three numbers can differ a little while the sound plays.
    const int64_t sound = live_voice_position();
    const int64_t voice = live_voice_device_position();
    const BarBeat bb = bar_beat(live_view.position);
    char line[256];
    std::snprintf(line, sizeof line, "%s: time %.9g frame %lld sound %lld voice %lld bar %lld beat %d%s", what,
                  static_cast<double>(demo_time_from_frames(static_cast<uint64_t>(live_view.position))),
                  static_cast<long long>(live_view.position), static_cast<long long>(sound),
                  static_cast<long long>(voice), static_cast<long long>(bb.bar), bb.beat,
                  live_voice_paused() ? " paused" : "");
    // Kept as well as printed: the panel shows this line until the next report replaces it.
    live_view.message = line;
    std::printf("%s\n", line);
    std::fflush(stdout);
}

// The position is read back from the voice instead of being taken from the argument, because the
// voice clamps what it is asked for. Setting it before the report makes the printed bar and beat
// those of the new place.
void seek(int64_t position, const char* what) {
    live_voice_seek(position);
    live_view.position = live_voice_position();
    report(what);
}

// The still: this frame at the configured size, as vantorel-export frame draws it.
void write_still() {
    const float t = live_view.t;
    int w = 0, h = 0;
    // Reads what draw_passes last left in the final frame, so this must run after the draw of the
    // same pass; keys.still forces that draw even when time stands still. The 3 is the number of
    // channels, the same in the read and in the PNG.
    const std::vector<unsigned char> pixels = read_target(Target::final_frame, 3, &w, &h);
    char name[64];
    std::snprintf(name, sizeof name, "vantorel-live-%lld.png", static_cast<long long>(live_view.position));
    std::string error;
    if (!write_still_png(name, pixels.data(), w, h, 3, &error)) {
        std::fprintf(stderr, "vantorel-live: %s\n", error.c_str());
        return;
    }
    const FramePlan& plan = live_view.plan;
    // Nine significant digits are enough to read back exactly the same float, so the printed
    // command names the very time that was drawn.
    std::printf("still: %s = vantorel-export frame --time %.9g --size %dx%d%s%s -o %s\n", name,
                static_cast<double>(t), w, h, plan.light == Light::map ? " --light map" : "",
                scale_option(plan.scale).c_str(), name);
    std::fflush(stdout);
}

// What the keys asked for this frame beyond changes of time.
struct Keys {
    bool still = false;
    bool light_changed = false;
    bool scale_changed = false;
};
// Emptied at the top of each pass, filled by on_key while messages are drained, and read further
// down in the same pass. Clearing it after the drain would lose the requests.
Keys keys;

// Called through platform_events. Changes of time act on the voice at once; a still, a new light
// or a new scale leaves a flag in keys, because the drawing has to wait for the frame's plan.
void on_key(PressedKey press) {
    const LiveKeyAction key = live_key_action(press);
    switch (key.action) {
    case LiveAction::none: break;
    case LiveAction::play_pause:
        live_voice_set_paused(!live_voice_paused());
        live_view.position = live_voice_position();
        report(live_voice_paused() ? "pause" : "play");
        break;
    // Each seek updates live_view.position, so several jogs drained in one pass add up instead of
    // all starting from the same frame.
    case LiveAction::jog: seek(jog(live_view.position, key.step, key.steps), key.name); break;
    case LiveAction::home: seek(0, "home"); break;
    case LiveAction::loop_section:
        // Turning the loop off also clears both points. A loop out set afterwards at frame 50,000
        // therefore gives a loop from 0 to 50,000.
        live_view.loop = live_view.loop.on ? Loop{} : section_loop(live_view.position);
        report(live_view.loop.on ? "loop section" : "loop off");
        break;
    case LiveAction::loop_in:
        live_view.loop.in = live_view.position;
        // The two points may be set in either order, and the loop holds only while in lies before
        // out. With out still 0, an in at 100,000 leaves it off; an out at 200,000 then turns it
        // on. Moving in to 200,000 or later turns it off again.
        live_view.loop.on = live_view.loop.in < live_view.loop.out;
        report("loop in");
        break;
    case LiveAction::loop_out:
        live_view.loop.out = live_view.position;
        live_view.loop.on = live_view.loop.in < live_view.loop.out;
        report("loop out");
        break;
    case LiveAction::toggle_panel: live_view.panel_shown = !live_view.panel_shown; break;
    case LiveAction::still: keys.still = true; break;
    case LiveAction::toggle_light:
        live_view.light = live_view.light == Light::map ? Light::exact : Light::map;
        keys.light_changed = true;
        report(live_view.light == Light::map ? "light map" : "light exact");
        break;
    case LiveAction::pin_scale: {
        live_view.pace.pinned = next_pinned_scale(live_view.pace.pinned);
        keys.scale_changed = true;
        const float pinned = live_view.pace.pinned;
        // Both branches must be std::string for the conditional to have one type. The temporary
        // lives until report returns, and report copies the text, so the pointer is not used too
        // late.
        report((pinned > 0.f ? "scale pinned " + scale_text(pinned) : std::string("scale paced")).c_str());
        break;
    }
    }
}

int fail(int code, const std::string& message) {
    std::fprintf(stderr, "vantorel-live: %s\n", message.c_str());
    return code;
}

// Changed files wait this long after their last event, so that an editor's save (often a
// few events) is built once, from the finished file.
constexpr double SETTLE_SECONDS = 0.03;

// Changes gathered over several passes. first_event is where the reported delay starts, and
// last_event restarts the settling wait with each new change; waiting_to_present carries a
// finished build over to the moment its picture is shown.
struct Reload {
    std::vector<std::string> pending;
    Clock::time_point last_event, first_event;
    bool waiting_to_present = false;
};

// Rebuilds what the changed files feed; true when anything was rebuilt.
bool reload_settled(Reload* reload) {
    for (const std::string& path : shader_watch_changes()) {
        if (reload->pending.empty()) reload->first_event = Clock::now();
        reload->pending.push_back(path);
        reload->last_event = Clock::now();
    }
    // Returns at once while a save may still be under way, so the frame loop never waits here.
    // With events at 0, 10 and 20 ms, the build starts on the first pass from 50 ms on.
    if (reload->pending.empty() || seconds_since(reload->last_event) < SETTLE_SECONDS) return false;
    const Clock::time_point build_start = Clock::now();
    const int rebuilt = live_programs_rebuild_for(reload->pending);
    const double build_seconds = seconds_since(build_start);
    reload->pending.clear();
    // The list of folders is handed over again after each build, because an edited shader may draw
    // on a folder that was not watched before. Known folders do no harm in the list.
    shader_watch_add(live_program_folders());
    // The changed files fed no program, so there is nothing to report or redraw. The pending list
    // is already empty, and the next event starts a new count.
    if (rebuilt == 0) return false;
    const std::string errors = live_program_errors();
    if (errors.empty())
        std::printf("reloaded: every program builds (%d built in %.3f s)\n", rebuilt, build_seconds);
    else
        std::printf("build failed:\n%s", errors.c_str());
    std::fflush(stdout);
    // Set for a failed build too: its log has to reach the window, and the delay is reported in
    // the same way.
    reload->waiting_to_present = true;
    return true;
}

// The shaders folder beside the executable, as a release unpacks it; without one (a build
// tree), the source tree's.
std::string default_shaders_folder() {
    if (const std::string folder = executable_folder(); !folder.empty()) {
        const std::filesystem::path beside = std::filesystem::path(folder) / "shaders";
        // With an error_code, is_directory answers false for a path it cannot examine instead of
        // throwing, and the source tree's folder is used.
        if (std::error_code error; std::filesystem::is_directory(beside, error)) return beside.string();
    }
    return VANTOREL_SOURCE_SHADERS_DIR;
}

}  // namespace

int main(int argc, char** argv) {
    console_attach();
    LiveOptions options;
    std::string error;
    if (!live_options_read(argc - 1, argv + 1, &options, &error)) {
        std::fprintf(stderr, "vantorel-live: %s\n%s", error.c_str(), live_usage().c_str());
        return 2;
    }
    if (options.help) {
        std::printf("%s", live_usage().c_str());
        return 0;
    }
    if (options.shaders.empty()) options.shaders = default_shaders_folder();
    if (std::error_code error; !std::filesystem::is_directory(options.shaders, error))
        return fail(2, options.shaders + ": not a folder");

    platform_catch_quit_signals();

    // Must come before targets_init and frame_target_init, since the frame target takes its size
    // from here.
    configured_size = ConfiguredSize{options.width, options.height};
    demo_window.full_screen = 0;
    if (!window_init(&demo_window)) {
        // The reason is copied before the window is closed, as closing could replace the last
        // error.
        const std::string reason = window_error();
        window_close(&demo_window);
        return fail(EXIT_WINDOW, "cannot open the window: " + reason);
    }
    platform_set_title("vantorel-live");

    // The tool's own entry points load once the context is known good; the programs built
    // into the tool come next: what draws until the folder's own build.
    static const char* live_missing = nullptr;
    // live_missing is static, so the lambda needs no capture, and the missing function's name is
    // still there for the message after gl_start has returned.
    const auto load_live_gl = [] {
        live_missing = live_gl_load(platform_gl_lookup);
        return live_missing == nullptr;
    };
    if (GlStartFailure failure; !gl_start(platform_gl_lookup, shader_sources, &failure, nullptr, load_live_gl)) {
        switch (failure.step) {
        case GlStartStep::entry_points:
            return fail(EXIT_GL_ENTRY, std::string("OpenGL function missing: ") + failure.missing_entry_point);
        case GlStartStep::context: return fail(EXIT_GL_ENTRY, GL_CONTEXT_REQUIREMENT);
        case GlStartStep::before_programs:
            return fail(EXIT_GL_ENTRY, std::string("OpenGL function missing: ") + live_missing);
        case GlStartStep::programs:
            return fail(EXIT_PROGRAM, std::string(program_captions[failure.program.program]) + ": " +
                                          failure.program.log.substr(0, PROGRAM_LOG_SHOWN));
        }
    }
    if (!targets_init()) return fail(EXIT_FRAMEBUFFER, "the scene target cannot be completed at this size");
    FrameTarget frame;
    if (!frame_target_init(&frame)) return fail(EXIT_FRAMEBUFFER, "the frame target cannot be completed at this size");
    // From here the passes end in the frame target and not in the window, which may have another
    // size. The passes must not run before this is set.
    render_targets.frame_framebuffer = frame.framebuffer;
    // The pace keeper aims at the display's interval, or at the budget the environment gives.
    const bool timed = gpu_timers_init(platform_gl_lookup);
    const double budget_ms = frame_budget_from_environment();
    live_view.pace = live_pace_start(budget_ms > 0. ? budget_ms : platform_display_interval_ms(), timed);

    live_programs.folder = options.shaders;
    // The folder must be set before the first build. A program that fails here does not end the
    // tool: the errors are printed, the panel shows them, and a later save builds again.
    for (ProgramIndex index : program_build_order) live_program_build(index);
    if (const std::string errors = live_program_errors(); !errors.empty()) {
        std::printf("build failed:\n%s", errors.c_str());
        std::fflush(stdout);
    }
    if (shader_watch_start()) shader_watch_add(live_program_folders());

    if (!panel_init(demo_window)) return fail(EXIT_WINDOW, "the panel cannot start");
    // Connected only once the panel has started, because panel_event uses the ImGui context that
    // panel_init creates.
    platform_events = {panel_event, on_key};
    live_voice_start();
    std::printf("vantorel-live: %dx%d, shaders from %s, sound on %s\n", options.width, options.height,
                options.shaders.c_str(), live_voice_driver());
    std::fflush(stdout);

    Reload reload;
    // Frame 0 already lies at demo time 0.42, so no position matches -1 and the first pass is sure
    // to draw.
    float drawn_t = -1.f;
    int frames_counted = 0;
    Clock::time_point fps_start = Clock::now();
    for (;;) {
        keys = Keys{};
        if (platform_drain_messages()) break;
        // The panel asked for this while it was drawn in the pass before. Seeking ahead of the
        // position reading below lets picture and sound move together, and the reset to -1 keeps
        // one click from seeking again and again.
        if (live_view.seek_to >= 0) {
            seek(live_view.seek_to, "seek");
            live_view.seek_to = -1;
        }
        const bool rebuilt = reload_settled(&reload);

        // Read after the reload, since the sound plays on during a build. A loop from 100,000 to
        // 200,000 met at 200,350 seeks to 100,000, dropping the 350 frames run over; seek updates
        // the position, so the time and plan below are already those of the new place.
        live_view.position = live_voice_position();
        if (const int64_t wrapped = loop_wrap(live_view.loop, live_view.position); wrapped != live_view.position)
            seek(wrapped, "loop");
        live_view.t = demo_time_from_frames(static_cast<uint64_t>(live_view.position));
        live_view.plan = plan_frame(live_view.t);
        // The timeline decides what is shown; the maker's light and the chosen scale are laid over
        // its plan on each pass, before anything is drawn.
        live_view.plan.light = live_view.light;
        live_view.plan.scale = live_scale(live_view.pace);

        // A held picture is drawn once; the window is filled from it after that.
        if (rebuilt || keys.still || keys.light_changed || keys.scale_changed || live_view.t != drawn_t) {
            draw_passes(live_view.plan);
            drawn_t = live_view.t;
        }
        if (keys.still) write_still();

        int window_width = 0, window_height = 0;
        platform_drawable_size(&window_width, &window_height);
        // Runs on every pass, drawn or not: after a swap the back buffer's contents are undefined,
        // and the panel needs a fresh picture under it.
        present_scaled(frame, window_width, window_height);
        panel_draw(live_program_errors().c_str());
        platform_present();
        // Taken after the present and counted from the first event, so the figure covers the
        // settling wait, the build and the draw.
        if (reload.waiting_to_present) {
            std::printf("reload presented %.3f s after the change\n", seconds_since(reload.first_event));
            std::fflush(stdout);
            reload.waiting_to_present = false;
        }

        ++frames_counted;
        // Averages over at least half a second to keep the number readable: 31 frames in 0.52 s
        // show as 59.6.
        if (const double elapsed = seconds_since(fps_start); elapsed >= 0.5) {
            live_view.fps = frames_counted / elapsed;
            frames_counted = 0;
            fps_start = Clock::now();
        }
        // A paused, unchanged picture needs no more than about 60 redraws a second.
        if (live_voice_paused() && !rebuilt) std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
    // Events are disconnected before the panel goes, as panel_event needs its context. The window
    // closes last, because the panel's shutdown still has OpenGL objects to delete.
    platform_events = {};
    live_voice_stop();
    panel_shutdown();
    window_close(&demo_window);
    return 0;
}
