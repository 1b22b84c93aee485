// Which files a run may write: an output named on the command line is none of the game's own files
// (the store, the settings, the content), none of the run's inputs and no other output of the run.
// Game::CheckArguments asks before anything is opened, so a refused run changes nothing.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace oob {

struct NamedPath {
    std::string path;
    std::string option;  // "--trace", or what the file is ("the scene") when no option named it
};

struct RunFiles {
    std::vector<NamedPath> outputs;
    std::vector<NamedPath> inputs;
    std::filesystem::path dataDir;
    std::filesystem::path contentRoot;
};

// One line for each output that would replace a file it must not, naming the option and the path.
std::vector<std::string> CheckOutputPaths(const RunFiles& files);

// True when both name one file: the same path once symlinks and dot segments are resolved, or, for
// files that exist, the same inode (a hard link).
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace oob
