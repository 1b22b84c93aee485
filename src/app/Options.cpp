/*
 * Turns argv into the caller's Options and decides whether the program goes on. Numbers reach
 * ParseInteger or ParseSeconds as plain text; both refuse by throwing CLI::ValidationError, which
 * lands in the same handler in ParseOptions as CLI11's own errors. Once the options are stored, a
 * second pass looks for combinations that do not go together, reading the negative or empty
 * defaults in Options as "not given". DefaultDataDir stands apart and derives a directory from the
 * environment.
 */
#include "app/Options.h"

#include "app/Autoplayer.h"
#include "platform/core/Platform.h"

#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>

namespace oob {
namespace {

// Slower than this, nobody plays a runner.
constexpr double kMaxReaction = 2.0;
// Long enough for any run, short enough that frames counted from it fit.
constexpr double kMaxSeconds = 1e9;

// Cuts by bytes: a 41-byte argument is shown as its first 40 bytes and three dots, so a huge one
// cannot flood the error line.
std::string Shown(const std::string& text) { return text.size() > 40 ? text.substr(0, 40) + "..." : text; }

// CLI11's own conversions let NaN through and print ranges as 1.79769e+308; these name the option,
// the value and a range a person reads.
template <class Int>
Int ParseInteger(const std::string& option, const std::string& text, Int min, Int max) {
    Int value{};
    // from_chars skips no blanks and takes no plus sign, and for an unsigned Int no minus sign
    // either: "-1" as a seed is refused as not a whole number instead of wrapping round to a huge
    // value. On overflow it leaves value untouched, so ec has to be looked at before value.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The limits count only when the whole text was read. With min 1, "0" is out of range here,
    // while "0x" falls through to the next test because end stops at the x.
    if (ec == std::errc::result_out_of_range ||
        (ec == std::errc() && end == text.data() + text.size() && (value < min || value > max))) {
        throw CLI::ValidationError(
            option,
            fmt::format("{} is out of range: expected a whole number from {} to {}", Shown(text), min, max));
    }
    if (ec != std::errc() || end != text.data() + text.size()) {
        throw CLI::ValidationError(option, fmt::format("{} is not a whole number", Shown(text)));
    }
    return value;
}

double ParseSeconds(const std::string& option, const std::string& text) {
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // 1e999 still passes as a number: from_chars consumes the whole text and only ec reports the
    // overflow, so it gets the range message below and not the one for text that is no number.
    const bool number = ec != std::errc::invalid_argument && end == text.data() + text.size();
    if (!number || std::isnan(value))
        throw CLI::ValidationError(option, fmt::format("{} is not a number of seconds", Shown(text)));
    // from_chars also accepts "inf", which is refused here together with negatives such as -0.5.
    // Options can therefore use -1 for a time that was not given.
    if (ec == std::errc::result_out_of_range || !std::isfinite(value) || value < 0 || value > kMaxSeconds) {
        throw CLI::ValidationError(
            option,
            fmt::format("{} is out of range: expected seconds from 0 to {:.0f}", Shown(text), kMaxSeconds));
    }
    return value;
}

// The help of an option that the browser build leaves out says so there.
std::string NotInBrowser(std::string help) {
    return kBrowserBuild ? help + " (not in the browser build)" : help;
}

}  // namespace

std::optional<int> ParseOptions(int argc, const char* const* argv, Options& o, std::ostream& out,
                                std::ostream& err) {
    CLI::App app{"oobleck: a one-touch runner over pools of oobleck", "oobleck"};
    app.add_flag("--headless", o.headless, "no window, no audio device, fixed 1/60 s frames");
    app.add_option("--content", o.contentDir, "content root directory");
    app.add_option("--data-dir", o.dataDir, "where the progress store lives");
    app.add_option("--scene", o.scene, "scene file to run, relative to the content root");
    // Numbers are read as text and converted here, so that every refusal says what was wrong.
    const auto number = [&app](const char* name, const char* type, const char* help, auto store) {
        // The callback runs later, inside app.parse, when this lambda has long returned, so name
        // and store are captured by value. name stays a bare pointer, which holds because the
        // callers pass string literals.
        app.add_option_function<std::string>(
               name, [name, store](const std::string& v) { store(name, v); }, help)
            ->type_name(type);
    };
    number("--seed", "N", "seed of every random draw", [&o](const std::string& name, const std::string& v) {
        o.seed = ParseInteger<std::uint64_t>(name, v, 0, UINT64_MAX);
    });
    number("--frames", "N", "stop after this many frames",
           [&o](const std::string& name, const std::string& v) {
               // 0 is accepted and is a real limit; a negative count is refused, which keeps -1
               // free to mean no limit.
               o.frames = ParseInteger<long>(name, v, 0, LONG_MAX);
           });
    number("--seconds", "S", "stop after this many seconds of frames",
           [&o](const std::string& name, const std::string& v) { o.seconds = ParseSeconds(name, v); });
    app.add_option("--input", o.inputFile, "scripted pointer input (JSON Lines)");
    app.add_option("--record", o.recordFile, "write this run's pointer input (JSON Lines)");
    app.add_option("--trace", o.traceFile, "write what happened (JSON Lines)");
    app.add_flag("--autoplay", o.autoplay, "the built-in player presses the buttons and plays");
    number("--reaction", "S",
           "with --autoplay: act on what was seen S seconds ago (0.1 or more), each action up to a further "
           "0.1 s late at random (from --seed), as a person plays",
           [&o](const std::string& name, const std::string& v) {
               o.reaction = ParseSeconds(name, v);
               // ParseSeconds alone would let 3 through; here it is refused because it is above
               // kMaxReaction, 2.0. The value is already stored when this throws, which does no
               // harm as ParseOptions then returns 2.
               if (o.reaction < Autoplayer::kReaction || o.reaction > kMaxReaction)
                   throw CLI::ValidationError(name, fmt::format("{} is out of range: expected seconds from {} to {}",
                                                                Shown(v), Autoplayer::kReaction, kMaxReaction));
           });
    number("--levels", "N", "with --autoplay: stop after this many levels ended",
           [&o](const std::string& name, const std::string& v) {
               // Starts at 1 where --level starts at 0, since this is a count and that an index.
               // The benchmark test below relies on it when it reads levels > 0 as given.
               o.levels = ParseInteger<int>(name, v, 1, INT_MAX);
           });
    number("--level", "N", "build this entry of the level list first (0 is the first); the stored count stays",
           [&o](const std::string& name, const std::string& v) {
               o.level = ParseInteger<int>(name, v, 0, INT_MAX);
           });
    app.add_option("--screenshot", o.screenshotFile, "write the frame drawn at --at seconds as PNG");
    app.add_option("--text-mask", o.textMaskFile,
                   "with --screenshot: also write where that picture's letters are, white on black (PNG)");
    number("--at", "S", "time of the screenshot, seconds",
           [&o](const std::string& name, const std::string& v) { o.screenshotAt = ParseSeconds(name, v); });
    app.add_option("--audio-out", o.audioOut, NotInBrowser("also render the mixed sound into this WAV file"));
    app.add_option("--font", o.fontFile, "TrueType font of the interface (default DejaVu Sans Bold)");
    app.add_flag("--fps", o.fps, "show a frame-time counter");
    app.add_flag("--profile", o.profile, "print frame-time percentiles at exit");
    app.add_flag("--no-shadows", o.noShadows, "draw without the sun's shadow (slow machines, comparisons)");
    app.add_option("--compute", o.compute, "force the fluid kernel's backend: cpu, or gl (needs GL 4.3)")
        ->check(CLI::IsMember({"cpu", "gl"}));
    app.add_flag("--check", o.check, NotInBrowser("validate the content and exit"));
    number("--hitch", "FRAME:SECONDS", "headless: make that one frame (1 is the first) last SECONDS",
           [&o](const std::string& name, const std::string& v) {
               // Splits at the first colon: "90:0.25" makes frame 90 last 0.25 s. In "90:1:2" the
               // seconds part is "1:2", which ParseSeconds refuses because it must consume the
               // whole text, and "90:" fails on its empty seconds.
               const auto colon = v.find(':');
               if (colon == std::string::npos)
                   throw CLI::ValidationError(name, fmt::format("{} is not FRAME:SECONDS", Shown(v)));
               o.hitchFrame = ParseInteger<long>(name, v.substr(0, colon), 1, LONG_MAX);
               o.hitchSeconds = ParseSeconds(name, v.substr(colon + 1));
           });
    // The level is optional: `--benchmark` alone plays the first entry.
    app.add_option_function<std::string>(
           "--benchmark",
           [&o](const std::string& v) {
               o.benchmark = true;
               // With no level after the option v is empty, and benchmarkLevel keeps its default
               // of 0.
               if (!v.empty()) o.benchmarkLevel = ParseInteger<int>("--benchmark", v, 0, INT_MAX);
           },
           "play that entry of the level list (default 0) from its stored replay as fast as drawing allows "
           "and print frame-time figures")
        ->type_name("[LEVEL]")
        ->expected(0, 1);
    app.add_flag("--watch", o.watch,
                 NotInBrowser("rebuild the level whenever a file under the content folder is saved; a bad save "
                              "is shown on screen and on stderr, and the level stays as it was"));
    try {
        // The callbacks above run in here and may throw after some fields are already set, so o is
        // complete only when ParseOptions returns nullopt.
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        // In CLI11 CallForHelp is itself a ParseError, so its handler must come first; the general
        // one would send the help to err and return 2.
        out << app.help();
        return 0;
    } catch (const CLI::ParseError& e) {
        err << "oobleck: " << e.what() << "\n\n" << app.help();
        return 2;
    }
    // Holds one message at a time. A later test overwrites an earlier one, so with --reaction but
    // no --autoplay and --hitch but no --headless, the --hitch message is printed.
    std::string conflict;
    // The browser build can watch no files, run no shader validator and render no sound into a file.
    if (kBrowserBuild) {
        const std::pair<bool, const char*> missing[] = {
            {o.check, "--check"}, {o.watch, "--watch"}, {!o.audioOut.empty(), "--audio-out"}};
        for (const auto& [given, name] : missing)
            if (given) conflict = fmt::format("{} is not in the browser build: use the desktop build for it", name);
    }
    // The parsers refuse negative values, so 0 or more proves that the option was given; the same
    // reasoning covers hitchFrame, whose smallest accepted value is 1.
    if (o.reaction >= 0 && !o.autoplay) conflict = "--reaction paces the autoplayer: it needs --autoplay";
    if (o.hitchFrame >= 0 && !o.headless)
        conflict = "--hitch needs --headless: only headless frames have a fixed length";
    if (o.benchmark) {
        // level is compared with >= 0 because entry 0 is a valid choice; a plain > 0 would let
        // --level 0 pass beside --benchmark.
        const std::pair<bool, const char*> others[] = {{o.headless, "--headless"},
                                                       {!o.inputFile.empty(), "--input"},
                                                       {o.autoplay, "--autoplay"},
                                                       {o.level >= 0, "--level"},
                                                       {o.levels > 0, "--levels"}};
        for (const auto& [given, name] : others) {
            if (given)
                conflict = fmt::format(
                    "--benchmark plays a stored replay in a window: it does not go with {}", name);
        }
    }
    if (!o.textMaskFile.empty() && o.screenshotFile.empty())
        conflict = "--text-mask marks the letters of a screenshot: it needs --screenshot";
    if (!conflict.empty()) {
        err << "oobleck: " << conflict << "\n";
        return 2;
    }
    return std::nullopt;
}

// A variable that is set but empty counts as unset. XDG_DATA_HOME=/data gives /data/oobleck; with
// neither variable usable the result is .oobleck, relative to the working directory.
std::string DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/oobleck";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/oobleck";
    return ".oobleck";
}

}  // namespace oob
