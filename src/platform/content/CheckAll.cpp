/*
 * Checks a whole content root by loading what it holds and collecting the errors. CheckAll lists
 * the files, sorts them and hands each to CheckFile, which picks a route: a loader that claims the
 * path or, for other JSON, the scene, template or data asset route chosen by its top-level keys.
 * Loads share the Content's cache, so a template or asset that other files also name is not loaded
 * again for the same kind and arguments.
 */
#include <algorithm>

#include "platform/content/Content.h"
#include "platform/content/JsonFile.h"
#include "platform/content/ObjectCompiler.h"

namespace oob {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// '*' matches within one folder, "**" across folders.
bool GlobMatch(std::string_view pattern, std::string_view path) {
    if (pattern.empty()) return path.empty();
    // Tested before the single star: read as two single stars, the pattern could not cross a
    // slash.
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

void Content::CheckFile(const std::string& rel, ContentErrors& errors) {
    const auto& loaders = _registry.Loaders();
    const auto claimed =
        std::find_if(loaders.begin(), loaders.end(), [&](const AssetLoaderEntry& loader) {
            return std::any_of(loader.checkPatterns.begin(), loader.checkPatterns.end(),
                               [&](const std::string& pattern) { return GlobMatch(pattern, rel); });
        });
    // The first loader in registry order wins, and a file it claims skips the key tests below even
    // when it is JSON.
    if (claimed != loaders.end()) {
        LoadTop(claimed->type, rel, errors);
        return;
    }
    if (fs::path(rel).extension() != ".json") return;
    std::string problem;
    const auto path = ResolveContentPath(_root, rel, problem);
    if (!path) {
        errors.push_back({Display(rel), "", problem});
        return;
    }
    const auto parsed = ReadContentJson(*path, Display(rel), errors);
    if (!parsed) return;
    // The order decides for a file with several of these keys: one with both "objects" and "type"
    // is checked as a scene. The parsed JSON is passed on to save a second read.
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
        if (it->is_regular_file(ec) || it->is_symlink(ec)) {
            files.push_back(it->path().lexically_relative(_root).generic_string());
        }
    }
    // Directory iteration has no set order; sorting makes the report come out the same on each
    // run.
    std::sort(files.begin(), files.end());
    for (const auto& rel : files) CheckFile(rel, errors);
    RemoveRepeatedErrors(errors);
    return errors;
}

ContentErrors CheckAll(const fs::path& root, const TypeRegistry& registry) {
    Content content(root, registry);
    return content.CheckAll();
}

ContentErrors CheckGameContent(const fs::path& root, const TypeRegistry& registry) {
    Content content(root, registry);
    ContentErrors errors = content.CheckAll();
    std::error_code ec;
    // A root that is not a folder already has its own error from CheckAll, so the missing scene is
    // not added to it.
    if (fs::is_directory(root, ec) && !fs::is_regular_file(root / kGameScene, ec)) {
        errors.insert(errors.begin(),
                      {content.Display(kGameScene), "", "missing: the game starts from this scene"});
    }
    return errors;
}

}  // namespace oob
