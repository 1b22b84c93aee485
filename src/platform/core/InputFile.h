// Files the user names on the command line (input script, font, scene): their type is checked before
// they are opened, so a FIFO never blocks the start and a directory or a device is refused by name.
// The app calls these at start, before anything reads the file.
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

}  // namespace oob
