// The name of an animation clip as a gameplay field: authored as a string, refused by the content check
// (file and place) when the character file named by the field type does not hold that clip. Gameplay
// declares its clip fields as PlayerClip (or ClipOf<"characters/other.glb">).
#pragma once

#include <fmt/format.h>

#include <algorithm>
#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/anim/CharacterModel.h"
#include "platform/content/Casts.h"
#include "platform/content/ParseContext.h"

namespace oob {

// A string literal as a template argument.
template <std::size_t N>
struct FixedPath {
    constexpr FixedPath(const char (&text)[N]) { std::copy_n(text, N, value); }
    char value[N];
};

template <FixedPath CharacterFile>
struct ClipOf {
    std::string name;

    bool Empty() const { return name.empty(); }
    bool operator==(const ClipOf&) const = default;

    static std::optional<ClipOf> Read(const nlohmann::json& j, const JsonPath& at, ParseContext& ctx,
                                      const FieldRules&) {
        if (!j.is_string()) {
            ctx.Error(
                at, "expected the name of a clip of " + std::string(CharacterFile.value) + ", got " + Got(j));
            return std::nullopt;
        }
        auto loaded = ctx.LoadAsset(typeid(CharacterModel), nlohmann::json(CharacterFile.value), at);
        if (!loaded) return std::nullopt;
        const auto model = CatchAs<CharacterModel>(loaded->thrower, loaded->object.get());
        const std::string name = j.get<std::string>();
        if (!model || !*model || !(*model)->FindClip(name)) {
            ctx.Error(at, fmt::format("{} has no clip \"{}\"", CharacterFile.value, name));
            return std::nullopt;
        }
        return ClipOf{name};
    }
};

using PlayerClip = ClipOf<"characters/player.glb">;

}  // namespace oob
