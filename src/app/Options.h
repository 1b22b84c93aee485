// The command line of the game, parsed once in main(); tests and scripts depend on its names.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

namespace oob {

struct Options {
    bool headless = false;
    std::string contentDir;  // empty: found next to the build or the install
    std::string dataDir;     // empty: the user's data directory
    std::string scene = "scenes/main.json";
    std::uint64_t seed = 1;
    long frames = -1;     // -1: no limit
    double seconds = -1;  // -1: no limit
    std::string inputFile;
    std::string recordFile;
    std::string traceFile;
    bool autoplay = false;
    double reaction = -1;  // --reaction: the autoplayer paced as a person; -1: its own quick pace
    int levels = -1;
    int level = -1;  // -1: the level the store says; else this entry of the level list first
    std::string screenshotFile;
    double screenshotAt = 0;
    std::string textMaskFile;  // with the screenshot: where its letters are, white on black
    std::string audioOut;
    std::string fontFile;  // empty: DejaVu Sans Bold from the system's fonts
    bool fps = false;
    bool check = false;
    bool watch = false;  // rebuild the level when a content file is saved
    bool profile = false;
    bool noShadows = false;
    std::string compute;  // "cpu" or "gl"; empty: GL where the context has compute, else CPU
    // Headless: frame hitchFrame (1 is the first) lasts hitchSeconds instead of 1/60 s; -1: none.
    long hitchFrame = -1;
    double hitchSeconds = 0;
    // Plays entry benchmarkLevel's stored replay in a window, unpaced, and reports frame times.
    bool benchmark = false;
    int benchmarkLevel = 0;
    // Not on the command line: the progress lives in memory, fresh, and nothing reaches the disk (a
    // benchmark, and tools that fork one run into many).
    bool memoryStore = false;
};

// Returns the exit code when the program should stop now (help: 0, bad arguments: 2).
std::optional<int> ParseOptions(int argc, const char* const* argv, Options& options, std::ostream& out,
                                std::ostream& err);

// $XDG_DATA_HOME/oobleck, else ~/.local/share/oobleck.
std::string DefaultDataDir();

}  // namespace oob
