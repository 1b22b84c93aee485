/*
 * Checks a content root without starting the game. Content::CheckAll walks the folder, sorts the
 * paths and gives each to CheckFile, which picks a reader by the registry's patterns or, for other
 * JSON, by the keys at the top of the file. Errors collect in one list and do not stop the walk,
 * so one pass reports many files. CheckGameContent adds what the game needs to be present, which a
 * walk over existing files cannot notice.
 */
#include <algorithm>

#include "platform/content/Content.h"
#include "platform/content/JsonFile.h"
#include "platform/content/ObjectCompiler.h"
#include "platform/core/InputFile.h"

namespace oob {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// '*' matches within one folder, "**" across folders.
bool GlobMatch(std::string_view pattern, std::string_view path) {
    // The pattern must cover the whole path, so an empty one matches only an empty path.
    if (pattern.empty()) return path.empty();
    if (pattern.substr(0, 2) == "**") {
        for (std::size_t i = 0; i <= path.size(); ++i) {
            if (GlobMatch(pattern.substr(2), path.substr(i))) return true;
        }
        return false;
    }
    if (pattern.front() == '*') {
        for (std::size_t i = 0; i <= path.size(); ++i) {
            if (GlobMatch(pattern.substr(1), path.substr(i))) return true;
            if (i < path.size() && path[i] == '/') break;
        }
        return false;
    }
    return !path.empty() && pattern.front() == path.front() && GlobMatch(pattern.substr(1), path.substr(1));
}

}  // namespace

const AssetLoaderEntry* Content::ClaimedBy(const std::string& rel) const {
    const auto& loaders = _registry.Loaders();
    // When patterns of several loaders match, the first in the registry's order gets the file.
    const auto claimed =
        std::find_if(loaders.begin(), loaders.end(), [&](const AssetLoaderEntry& loader) {
            return std::any_of(loader.checkPatterns.begin(), loader.checkPatterns.end(),
                               [&](const std::string& pattern) { return GlobMatch(pattern, rel); });
        });
    return claimed == loaders.end() ? nullptr : &*claimed;
}

bool Content::ClaimedOrJson(const std::string& rel) const {
    return ClaimedBy(rel) || fs::path(rel).extension() == ".json";
}

void Content::CheckFile(const std::string& rel, ContentErrors& errors) {
    const AssetLoaderEntry* claimed = ClaimedBy(rel);
    // A claim comes before the extension, so a .json file that a loader's pattern matches goes to
    // that loader and is not sorted by its keys.
    if (claimed) {
        LoadTop(claimed->type, rel, errors);
        return;
    }
    // Files that are neither claimed nor JSON pass without an error.
    if (fs::path(rel).extension() != ".json") return;
    std::string problem;
    const auto path = ResolveContentPath(_root, rel, problem);
    if (!path) {
        errors.push_back({Display(rel), "", problem});
        return;
    }
    const auto parsed = ReadContentJson(*path, Display(rel), errors);
    if (!parsed) return;
    // The order of these tests decides for a file with several of the keys: one with both
    // "objects" and "type" is checked as a scene.
    if (parsed->contains("objects")) {
        CompileSceneFile(rel, &*parsed, errors);
    } else if (parsed->contains("object")) {
        Load(typeid(Template), *path, &*parsed, errors, nullptr);
    } else if (parsed->contains("type")) {
        Load(typeid(void), *path, &*parsed, errors, nullptr);
    } else {
        errors.push_back(
            {Display(rel), "",
             "not a scene {\"objects\": [...]}, a template {\"object\": {...}} or a data asset "
             "{\"type\": ...}"});
    }
}

ContentErrors Content::CheckRequiredFiles(bool missingToo) const {
    ContentErrors errors;
    for (const auto& [rel, why] : _registry.RequiredFiles()) {
        std::error_code ec;
        // symlink_status looks at the link itself, so a link whose target is gone counts as
        // present and goes to CheckBoundedFile instead of being called missing.
        if (!fs::exists(fs::symlink_status(_root / rel, ec))) {
            if (missingToo) errors.push_back({Display(rel), "", "missing: " + why});
        } else if (const std::string reason = CheckBoundedFile(_root / rel, {kMaxContentFileBytes});
                   !reason.empty()) {
            errors.push_back({Display(rel), "", reason + " (" + why + ")"});
        }
    }
    return errors;
}

ContentErrors Content::CheckAll() {
    ContentErrors errors;
    std::error_code ec;
    if (!fs::is_directory(_root, ec)) {
        errors.push_back({_rootName, "", "the content root is not a folder"});
        return errors;
    }
    std::vector<std::string> files;
    for (auto it = fs::recursive_directory_iterator(_root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // Forward slashes on every platform, as the patterns and the registry's paths are written.
        const std::string rel = it->path().lexically_relative(_root).generic_string();
        // FIFOs, devices and folders named like a file the game reads go to its reader too, which
        // refuses them by name: a run would otherwise block on one or fail at it.
        if (it->is_symlink(ec) || !it->is_directory(ec) || ClaimedOrJson(rel))
            files.push_back(rel);
    }
    // Directory order is unspecified. Sorting gives the same errors in the same order on every
    // machine.
    std::sort(files.begin(), files.end());
    for (const auto& rel : files) CheckFile(rel, errors);
    RemoveRepeatedErrors(errors);
    return errors;
}

// The Content lives for this call only, so nothing it cached carries over to the next check.
ContentErrors CheckAll(const fs::path& root, const TypeRegistry& registry) {
    Content content(root, registry);
    return content.CheckAll();
}

// Keeps only those required-file errors that begin with "missing: ", the prefix CheckRequiredFiles
// writes. Rewording it there without changing it here would silently drop them.
ContentErrors CheckGameContent(const fs::path& root, const TypeRegistry& registry) {
    Content content(root, registry);
    ContentErrors errors = content.CheckAll();
    // What is there was read above by its loader; what is not is the game's own need.
    for (const ContentError& error : content.CheckRequiredFiles(true))
        if (error.message.rfind("missing: ", 0) == 0) errors.push_back(error);
    std::error_code ec;
    // When the root is not a folder, CheckAll has already said so and a missing scene would add
    // nothing. A folder that bears the scene's name counts as missing too.
    if (fs::is_directory(root, ec) && !fs::is_regular_file(root / kGameScene, ec)) {
        // Put first, ahead of the errors from single files.
        errors.insert(errors.begin(),
                      {content.Display(kGameScene), "", "missing: the game starts from this scene"});
    }
    return errors;
}

}  // namespace oob
