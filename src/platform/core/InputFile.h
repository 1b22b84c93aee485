// The one way the game opens a file to read: content (JSON, shaders, kernels, sounds, the character,
// images), the font, input scripts and settings. Its type is checked before it is opened, so a FIFO
// never blocks a start or a frame, a directory or a device is refused by name, and no read goes past
// the bound its caller gives. `--check` and play read through the same functions.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace oob {

struct InputFileRules {
    std::uintmax_t maxBytes = 16u << 20;
    bool mayBeEmpty = true;
};

// Empty when `path` is a regular file that can be opened for reading and fits the rules; else the
// reason, naming the path.
std::string CheckInputFile(const std::filesystem::path& path, InputFileRules rules = {});

// What a path that is not a regular file is, for messages: "a directory", "a device", "a FIFO" ...
std::string FileKindName(unsigned mode);

// The whole file after the same checks, or nullopt with `error` naming the path (read errors too).
std::optional<std::string> ReadInputFile(const std::filesystem::path& path, std::string& error,
                                         InputFileRules rules = {});

// The same two without the path in the reason ("is a FIFO, not a file to read"), for callers that name
// the file their own way (content says "content/shaders/lit.vert").
std::string CheckBoundedFile(const std::filesystem::path& path, InputFileRules rules = {});
std::optional<std::string> ReadBoundedFile(const std::filesystem::path& path, std::string& reason,
                                           InputFileRules rules = {});

}  // namespace oob
