// The pictures the UI names: "gem" is the money icon drawn in code (GemImage.h), "hand" and
// "click_circle" the tutorial's pointing hand and its ring (HandImage.h); any other name is
// <folder>/<name>.png (content/sprites/), loaded on first use. A text label's <sprite index=N> tag shows
// entry N of the label sprites (entry 0: the gem). Owned by the SceneRenderer; needs the GL context.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/Texture.h"

namespace oob {

class SpriteSet {
public:
    explicit SpriteSet(std::filesystem::path folder);

    // Null when the name has no picture; said once in the log.
    const Sprite* Find(std::string_view name);
    // A picture made by code, found by this name from now on.
    void Add(std::string name, Sprite sprite);

    // The names behind <sprite index=N>, in index order; {"gem"} unless changed.
    void SetLabelSprites(std::vector<std::string> names);
    // A name without a picture gives an untextured (plain) entry, so the indices after it still hold.
    std::span<const Sprite> LabelSprites();

private:
    std::filesystem::path _folder;
    std::map<std::string, Sprite, std::less<>> _sprites;
    std::set<std::string, std::less<>> _missing;
    std::vector<std::string> _labelNames{"gem"};
    std::vector<Sprite> _labelSprites;
    bool _labelsResolved = false;
};

}  // namespace oob
