/*
 * Draws the maker's controls with Dear ImGui and turns clicks on the strip into seeks. panel_init
 * reads the scene schedule once into stretches, and panel_draw then builds everything anew each
 * frame from live_view. The panel does not touch the voice's position itself: it writes seek_to,
 * which the frame loop carries out on its next pass. Init must come before events and drawing, and
 * shutdown after the last of both.
 */
#include "tools/live/panel.h"

#include <imgui.h>
#include <imgui_impl_opengl3.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "audio/clock.h"
#include "audio/soundtrack.h"
#include "direction/configured_size.h"
#include "direction/frame_scale.h"
#include "direction/gpu_timers.h"
#include "direction/timeline.h"
#include "tools/live/live_platform.h"
#include "tools/live/live_view.h"
#include "tools/live/live_voice.h"

namespace {

// One scene's stretch of the sound, in sample frames, as the timeline chooses it.
struct Stretch {
    int64_t from, to;
    Scene scene;
};

// Ordered by start and without gaps: each stretch ends where the next begins, and the last one
// ends with the soundtrack.
std::vector<Stretch> stretches;

// The schedule's stretches in the sound's frames, read from its table; a stretch that
// starts after the soundtrack ends is left out.
void find_stretches() {
    for (size_t k = 0; k < std::size(scene_stretches); ++k) {
        const int64_t from = position_for_demo_time(scene_stretch_start(k));
        // Positions come back clamped, so a scene that starts after the end arrives here as
        // exactly SOUNDTRACK_FRAMES. Stopping at the first such scene relies on the table being in
        // order of time.
        if (from >= static_cast<int64_t>(SOUNDTRACK_FRAMES)) break;
        // A stretch is first entered as running to the end of the sound and is cut short here when
        // a later one turns up.
        if (!stretches.empty()) stretches.back().to = from;
        stretches.push_back({from, static_cast<int64_t>(SOUNDTRACK_FRAMES), scene_stretches[k].scene});
    }
}

// The strip's colours, taken in turn by the scenes in the order of their list.
const ImU32 scene_colours[] = {
    IM_COL32(70, 110, 170, 255), IM_COL32(150, 90, 60, 255),  IM_COL32(60, 140, 90, 255),
    IM_COL32(140, 70, 140, 255), IM_COL32(160, 140, 50, 255), IM_COL32(60, 140, 150, 255),
};

// The strip: the scenes' stretches, the loop, the playhead; a click or drag seeks.
void strip() {
    // A fixed width: the panel sizes itself to what it holds.
    const float width = std::max(120.f, std::min(400.f, ImGui::GetIO().DisplaySize.x - 40.f));
    const float height = 28.f;
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    // Reserves the strip's space and catches the mouse; the drawing below goes on top of it
    // without moving the layout.
    ImGui::InvisibleButton("strip", ImVec2(width, height));
    const double total = static_cast<double>(SOUNDTRACK_FRAMES);
    auto x_of = [&](int64_t frames) { return origin.x + static_cast<float>(frames / total) * width; };
    if (ImGui::IsItemActive()) {
        // The button stays active while the mouse is held, even outside the strip, hence the
        // limits of 0 and 1. With the strip at x 20 and 400 wide, a mouse at 120 gives 0.25, and
        // one at 500 gives 1.2, taken as 1.
        const float along = (ImGui::GetIO().MousePos.x - origin.x) / width;
        live_view.seek_to = static_cast<int64_t>(static_cast<double>(along < 0 ? 0 : along > 1 ? 1 : along) * total);
    }
    ImDrawList* draw = ImGui::GetWindowDrawList();
    for (const Stretch& s : stretches) {
        // The remainder keeps the index within the table, so with six colours scene 7 shares the
        // colour of scene 1.
        draw->AddRectFilled(ImVec2(x_of(s.from), origin.y), ImVec2(x_of(s.to), origin.y + height),
                            scene_colours[s.scene % std::size(scene_colours)]);
        draw->AddLine(ImVec2(x_of(s.from), origin.y), ImVec2(x_of(s.from), origin.y + height),
                      IM_COL32(0, 0, 0, 255));
    }
    if (live_view.loop.on && live_view.loop.in < live_view.loop.out)
        draw->AddRectFilled(ImVec2(x_of(live_view.loop.in), origin.y + height - 6),
                            ImVec2(x_of(live_view.loop.out), origin.y + height), IM_COL32(250, 220, 60, 255));
    const float head = x_of(live_view.position);
    draw->AddLine(ImVec2(head, origin.y - 2), ImVec2(head, origin.y + height + 2), IM_COL32(255, 255, 255, 255), 2.f);
}

void panel_window() {
    ImGui::SetNextWindowPos(ImVec2(8, 8), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowBgAlpha(0.75f);
    ImGui::Begin("vantorel-live", nullptr, ImGuiWindowFlags_AlwaysAutoResize);
    strip();
    const float t = live_view.t;
    const BarBeat bb = bar_beat(live_view.position);
    const FramePlan& plan = live_view.plan;
    ImGui::Text("time %.3f  bar %lld beat %d%s", t, static_cast<long long>(bb.bar), bb.beat,
                live_voice_paused() ? "  paused" : "");
    ImGui::Text("scene %s at %.3f", scene_names[plan.scene], plan.scene_time);
    ImGui::Text("fade %.3f  sound frame %lld", plan.fade, static_cast<long long>(live_view.position));
    if (live_view.loop.on)
        ImGui::Text("loop %.3f to %.3f", demo_time_from_frames(static_cast<uint64_t>(live_view.loop.in)),
                    demo_time_from_frames(static_cast<uint64_t>(live_view.loop.out)));
    else
        ImGui::TextUnformatted("loop off");
    ImGui::Text("%.1f frames a second", live_view.fps);
    const auto ms = [](Pass pass) { return gpu_pass_ms(static_cast<int>(pass)); };
    // The scale, how it was chosen (P pins, M toggles the light), and the time a frame's
    // passes aim at.
    const LivePace& pace = live_view.pace;
    const DrawnSizes drawn = drawn_sizes(configured_size.width, configured_size.height, plan.scale);
    // A pin wins over the pace keeper; without a pin, the scale is paced only when GPU times can
    // be had.
    const char* chosen = pace.pinned > 0.f ? "pinned" : pace.timed ? "paced" : "full (no GPU times)";
    ImGui::Text("scale %.2f %s (%dx%d)  light %s  target %.1f ms", plan.scale, chosen, drawn.width, drawn.height,
                plan.light == Light::map ? "map" : "exact", pace_target_ms(pace.pace));
    ImGui::Text("GPU ms: lamp map %.2f  scene %.2f  blur %.2f", ms(Pass::lamp_map), ms(Pass::scene), ms(Pass::blur));
    ImGui::Text("        composite %.2f  overlay %.2f", ms(Pass::composite), ms(Pass::overlay));
    if (!live_view.message.empty()) ImGui::TextUnformatted(live_view.message.c_str());
    ImGui::End();
}

void log_window(const char* errors) {
    const ImGuiIO& io = ImGui::GetIO();
    // The pivot (0, 1) puts the window's lower left corner at this point, so a longer log grows
    // upwards from the bottom edge. The height of 0 below lets it fit its text.
    ImGui::SetNextWindowPos(ImVec2(8, io.DisplaySize.y - 8), ImGuiCond_Always, ImVec2(0, 1));
    ImGui::SetNextWindowSize(ImVec2(io.DisplaySize.x - 16, 0), ImGuiCond_Always);
    ImGui::SetNextWindowBgAlpha(0.8f);
    ImGui::Begin("build failed", nullptr,
                 ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_AlwaysAutoResize);
    ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(255, 120, 100, 255));
    // Compiler text may hold percent signs, which Text would read as formats.
    ImGui::TextUnformatted(errors);
    ImGui::PopStyleColor();
    ImGui::End();
}

}  // namespace

bool panel_init(const DemoWindow& window) {
    find_stretches();
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;  // no settings file left behind
    ImGui::StyleColorsDark();
    // Both backends need the context created above. If the platform's part fails, the OpenGL part
    // is not started.
    return panel_platform_init(window) && ImGui_ImplOpenGL3_Init("#version 130");
}

bool panel_event(const void* native) {
    // ImGui gets the event whatever the answer is. True is returned only for a mouse event that
    // ImGui wants, so a click beside the panel is not taken.
    const bool mouse = panel_platform_event(native);
    return mouse && ImGui::GetIO().WantCaptureMouse;
}

void panel_draw(const char* errors) {
    // Both backends must prepare their frame before ImGui::NewFrame, which uses the window size
    // and input they supply. The frame is begun and rendered even with the panel hidden, because
    // the log may still need it.
    ImGui_ImplOpenGL3_NewFrame();
    panel_platform_new_frame();
    ImGui::NewFrame();
    if (live_view.panel_shown) panel_window();
    if (errors != nullptr && errors[0] != '\0') log_window(errors);
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void panel_shutdown() {
    // The backends go before the context that holds their state.
    ImGui_ImplOpenGL3_Shutdown();
    panel_platform_shutdown();
    ImGui::DestroyContext();
}
