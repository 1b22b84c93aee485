#include "app/Options.h"

#include <CLI/CLI.hpp>

#include <cstdlib>

namespace oob {

std::optional<int> ParseOptions(int argc, const char* const* argv, Options& o, std::ostream& out,
                                std::ostream& err) {
    CLI::App app{"oobleck: a one-touch runner over pools of oobleck", "oobleck"};
    app.add_flag("--headless", o.headless, "no window, no audio device, fixed 1/60 s frames");
    app.add_option("--content", o.contentDir, "content root directory");
    app.add_option("--data-dir", o.dataDir, "where the progress store lives");
    app.add_option("--scene", o.scene, "scene file to run, relative to the content root");
    app.add_option("--seed", o.seed, "seed of every random draw");
    app.add_option("--frames", o.frames, "stop after this many frames")->check(CLI::NonNegativeNumber);
    app.add_option("--seconds", o.seconds, "stop after this many seconds of frames")->check(CLI::NonNegativeNumber);
    app.add_option("--input", o.inputFile, "scripted pointer input (JSON Lines)");
    app.add_option("--record", o.recordFile, "write this run's pointer input (JSON Lines)");
    app.add_option("--trace", o.traceFile, "write what happened (JSON Lines)");
    app.add_flag("--autoplay", o.autoplay, "the built-in player presses the buttons and plays");
    app.add_option("--levels", o.levels, "with --autoplay: stop after this many levels ended")
        ->check(CLI::PositiveNumber);
    app.add_option("--level", o.level,
                   "build this entry of the level list first (0 is the first); the stored count stays")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--screenshot", o.screenshotFile, "write the frame drawn at --at seconds as PNG");
    app.add_option("--at", o.screenshotAt, "time of the screenshot, seconds")->check(CLI::NonNegativeNumber);
    app.add_option("--audio-out", o.audioOut, "also render the mixed sound into this WAV file");
    app.add_option("--font", o.fontFile, "TrueType font of the interface (default DejaVu Sans Bold)");
    app.add_flag("--fps", o.fps, "show a frame-time counter");
    app.add_flag("--profile", o.profile, "print frame-time percentiles at exit");
    app.add_flag("--check", o.check, "validate the content and exit");
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        out << app.help();
        return 0;
    } catch (const CLI::ParseError& e) {
        err << "oobleck: " << e.what() << "\n\n" << app.help();
        return 2;
    }
    return std::nullopt;
}

std::string DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/oobleck";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/oobleck";
    return ".oobleck";
}

}  // namespace oob
