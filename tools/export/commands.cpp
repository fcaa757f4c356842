/*
 * Ties each command's name and enum value to its help text, its option setup, an optional check
 * across options and the function that runs it. Readers either walk the whole table through
 * export_commands or look up one row through export_command. Both hand out views of the same
 * constant array, so nothing is copied and the results stay valid for the life of the program.
 */
#include "tools/export/commands.h"

#include <iterator>

#include "tools/export/request_options.h"

namespace {

// Rows are filled by position, in the field order of ExportCommand. A null check means that no
// check across options applies, so it has to be tested before it is called. Continuation lines in
// a synopsis carry their own padding, which grows with the length of the name: `frames` has one
// space more than `frame`, and a renamed command needs its padding changed too.
constexpr ExportCommand COMMANDS[] = {
    {"frame", Command::frame, "Renders what the show presents at one demo time.",
     "--time T [--size WxH] [--target final|scene|glow]\n"
     "                        [--scene NAME --scene-time S] [--light exact|map] [--scale S]\n"
     "                        -o FILE.png",
     frame_options, check_frame, run_frame},
    {"frames", Command::frames, "Renders frame k at demo time A + k/F, from A up to and including B.",
     "--from A --to B --fps F [--size WxH] [--light exact|map]\n"
     "                         [--scale S] -o DIR",
     frames_options, check_frames, run_frames},
    {"video", Command::video, "Captures a clip with its sound through FFmpeg's libraries.",
     "[--from A] [--to B] [--fps F] [--size WxH] [--crf N]\n"
     "                        [--part K/N] [--light exact|map] [--scale S] -o FILE.mp4|FILE.mkv",
     video_options, check_video, run_video},
    {"join", Command::join, "Joins the parts of a clip made by video --part, with its sound.",
     "PART... -o FILE.mp4|FILE.mkv", join_options, check_join, run_join},
    {"timeline", Command::timeline, "Prints the scene, scene time and fade of each demo time.", "[T ...]",
     timeline_options, nullptr, run_timeline},
    {"audio", Command::audio, "Writes the soundtrack as a WAV file.", "-o FILE.wav", audio_options, nullptr,
     run_audio},
    {"atlas", Command::atlas, "Writes a text atlas as a PNG file.", "a|b -o FILE.png", atlas_options, nullptr,
     run_atlas},
    {"bench", Command::bench, "Times start-up and each scene's passes, and gives the scene pass as multiply-adds.",
     "[--size WxH] [--frames N] [--light exact|map]", bench_options, nullptr, run_bench},
    {"clock", Command::clock, "Reads the soundtrack's clock on this machine's audio device.", "[--seconds S]",
     clock_options, nullptr, run_clock},
    {"ab", Command::ab, "Compares another checkout's shaders with these: CPU time and pixels.",
     "--shaders DIR [--size WxH] [--times T,T,...] [--scene NAME]\n"
     "                     [--repeat N] [--glow-only yes]",
     ab_options, check_figure, run_ab},
    {"light", Command::light, "Compares the map light with the exact light: cost and look per map size.",
     "[--size WxH] [--faces N,N,...] [--times N] [--scene NAME]\n"
     "                        [--repeat N] [--stills DIR]",
     light_options, check_figure, run_light},
    {"profile", Command::profile, "Shares of each scene pass's CPU time taken by its stages.",
     "[--size WxH] [--scene NAME] [--times T,T,...] [--repeat N]", profile_options, check_figure,
     run_profile},
    {"upscale", Command::upscale,
     "The scene drawn at a scale and scaled up by the composite, and bilinearly, against the full-size scene.",
     "[--size WxH] [--scale S] [--times N] [--scene NAME] [--stills DIR]", upscale_options, check_figure,
     run_upscale},
};

}  // namespace

// The span takes its length from the array, so a new row needs no count changed elsewhere.
std::span<const ExportCommand> export_commands() { return COMMANDS; }

// Matches by value, so rows need not follow the order of the enum; if two rows shared a command,
// the first would win.
const ExportCommand& export_command(Command command) {
    for (const ExportCommand& row : COMMANDS)
        if (row.command == command) return row;
    // Gives the function a result on every path. A Command without a row would get the `frame` row
    // here, so a new enum value for a command needs its row added with it.
    return COMMANDS[0];  // not reached: every command has its row
}
