/*
 * Turns a key press into an action by walking one table from the top and returning a copy of the
 * first matching row's action. Jog rows also carry a frame count, a direction and a name for the
 * report; the others leave these at their defaults. Row order decides between the rows of one key,
 * so moving a row can change what a key does.
 */
#include "tools/live/live_keys.h"

#include <iterator>

#include "tools/live/live_time.h"

namespace {

// Which modifier a row asks for; the rows of one key go from the most particular to any,
// and the first that matches counts (Ctrl with Shift is Ctrl's).
enum class Mods { any, ctrl, shift };

struct LiveKey {
    Key key;
    Mods mods;
    LiveKeyAction does;
};

// Ctrl+Shift+Left meets the ctrl row first and gives "section back"; an any row placed above it
// would hide both modifier rows.
constexpr LiveKey live_keys[] = {
    {Key::space, Mods::any, {LiveAction::play_pause}},
    {Key::left, Mods::ctrl, {LiveAction::jog, FRAMES_PER_SECTION, -1, "section back"}},
    {Key::left, Mods::shift, {LiveAction::jog, FRAMES_PER_BAR, -1, "bar back"}},
    {Key::left, Mods::any, {LiveAction::jog, FRAMES_PER_BEAT, -1, "beat back"}},
    {Key::right, Mods::ctrl, {LiveAction::jog, FRAMES_PER_SECTION, 1, "section on"}},
    {Key::right, Mods::shift, {LiveAction::jog, FRAMES_PER_BAR, 1, "bar on"}},
    {Key::right, Mods::any, {LiveAction::jog, FRAMES_PER_BEAT, 1, "beat on"}},
    {Key::page_up, Mods::any, {LiveAction::jog, FRAMES_PER_SECTION, -1, "section back"}},
    {Key::page_down, Mods::any, {LiveAction::jog, FRAMES_PER_SECTION, 1, "section on"}},
    {Key::home, Mods::any, {LiveAction::home}},
    {Key::l, Mods::any, {LiveAction::loop_section}},
    {Key::i, Mods::any, {LiveAction::loop_in}},
    {Key::o, Mods::any, {LiveAction::loop_out}},
    {Key::tab, Mods::any, {LiveAction::toggle_panel}},
    {Key::f1, Mods::any, {LiveAction::toggle_panel}},
    {Key::s, Mods::any, {LiveAction::still}},
    {Key::f12, Mods::any, {LiveAction::still}},
    {Key::m, Mods::any, {LiveAction::toggle_light}},
    {Key::p, Mods::any, {LiveAction::pin_scale}},
};

bool mods_match(Mods mods, PressedKey press) {
    switch (mods) {
    case Mods::any: return true;
    // Shift is not looked at, which is why a press with both matches here.
    case Mods::ctrl: return press.ctrl;
    case Mods::shift: return press.shift;
    }
    return false;
}

}  // namespace

LiveKeyAction live_key_action(PressedKey press) {
    for (const LiveKey& row : live_keys)
        if (row.key == press.key && mods_match(row.mods, press)) return row.does;
    // A key without a row gives the default: action none, no steps and a null name.
    return {};
}
