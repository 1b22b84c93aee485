/*
 * Hands out pictures by name, making each one at its first request, in code for three names and
 * from a PNG under the folder for the others. Both outcomes are remembered, in _sprites or
 * _missing, so a name is neither loaded nor logged twice. The label list is filled through Find
 * when first asked for, and Add or SetLabelSprites marks it stale.
 */
#include "platform/render/SpriteSet.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/render/GemImage.h"
#include "platform/render/HandImage.h"

namespace oob {
namespace {

// Sprite names are file names inside the folder, never paths out of it.
bool IsPlainName(std::string_view name) {
    // A slash further in is fine, so "a/b" reaches a subfolder; a leading one would make the path
    // join drop the folder altogether.
    if (name.empty() || name.front() == '/' || name.find("..") != std::string_view::npos) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '-' || c == '/' || c == '.';
    });
}

}  // namespace

SpriteSet::SpriteSet(std::filesystem::path folder) : _folder(std::move(folder)) {}

const Sprite* SpriteSet::Find(std::string_view name) {
    if (auto found = _sprites.find(name); found != _sprites.end()) return &found->second;
    if (_missing.count(name)) return nullptr;
    std::shared_ptr<Texture> texture;
    if (name == "gem") {
        // Big enough for a title-sized icon; mipmaps keep the small counter icon smooth.
        texture = Texture::FromImage(MakeGemImage(128), {.linear = true, .mipmaps = true});
    } else if (name == "hand") {
        texture = Texture::FromImage(MakeHandImage(256), {.linear = true, .mipmaps = true});
    } else if (name == "click_circle") {
        texture = Texture::FromImage(MakeClickCircleImage(256), {.linear = true, .mipmaps = true});
    } else if (IsPlainName(name)) {
        std::string error;
        const std::filesystem::path file = _folder / (std::string(name) + ".png");
        // A file that isn't there leaves error empty, so only the "no sprite" line below is
        // logged.
        if (std::filesystem::exists(file))
            texture = Texture::FromPngFile(file.string(), &error, {.linear = true, .mipmaps = true});
        if (!error.empty()) Log::Format("render: sprite '{}': {}", name, error);
    }
    if (!texture) {
        Log::Format("render: no sprite '{}' in {}", name, _folder.string());
        _missing.emplace(name);
        return nullptr;
    }
    // Map nodes don't move, so the returned pointer survives later insertions.
    auto [it, inserted] = _sprites.emplace(std::string(name), Sprite{std::move(texture)});
    return &it->second;
}

void SpriteSet::Add(std::string name, Sprite sprite) {
    _missing.erase(name);
    _sprites[std::move(name)] = std::move(sprite);
    // Label entries are copies, so a replaced picture reaches them only when they are resolved
    // again.
    _labelsResolved = false;
}

void SpriteSet::SetLabelSprites(std::vector<std::string> names) {
    _labelNames = std::move(names);
    _labelsResolved = false;
}

std::span<const Sprite> SpriteSet::LabelSprites() {
    if (!_labelsResolved) {
        _labelSprites.clear();
        for (const std::string& name : _labelNames) {
            const Sprite* sprite = Find(name);
            _labelSprites.push_back(sprite ? *sprite : Sprite{});
        }
        _labelsResolved = true;
    }
    return _labelSprites;
}

}  // namespace oob
