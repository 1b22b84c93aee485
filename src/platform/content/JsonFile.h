// Reading one content file safely: the path may not leave the content root, the file is bounded in
// size and nesting depth before the JSON library sees it, and syntax errors come with line and column.
// Used by Content for every file it opens.
#pragma once

#include <cstddef>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "platform/content/ContentError.h"
#include "platform/content/JsonPath.h"
#include "platform/content/RegistryEntries.h"

namespace oob {

inline constexpr std::size_t kMaxContentFileBytes = 16u << 20;
inline constexpr int kMaxJsonDepth = 64;

struct ContentPath {
    std::string rel;             // normalised, '/'-separated, inside the root
    std::filesystem::path full;  // the file on disk
};

// Resolves an authored path against the (canonical) root. On refusal returns nothing and says why
// in problem: absolute paths, ".." leaving the root, symlinks that lead out of it, missing files.
std::optional<ContentPath> ResolveContentPath(const std::filesystem::path& canonicalRoot,
                                              std::string_view rel, std::string& problem);

// Parses text as one JSON document whose top level must be an object, nested at most maxDepth deep.
// Errors name the file as display; a number beyond a double's range is one, with its line and column.
std::optional<nlohmann::json> ParseContentJson(std::string_view text, const std::string& display,
                                               ContentErrors& errors, int maxDepth = kMaxJsonDepth);

// Reads and parses a resolved file, refusing files over kMaxContentFileBytes.
std::optional<nlohmann::json> ReadContentJson(const ContentPath& path, const std::string& display,
                                              ContentErrors& errors);

// The same for a custom asset loader whose files are JSON (materials): the first fault goes to error.
std::optional<nlohmann::json> ReadContentJson(const LoadContext& context, ContentError& error);

}  // namespace oob
