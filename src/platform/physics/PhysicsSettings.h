// The project's physics settings, authored in content/data/physics.json: the collision layers, which
// pairs of layers collide, and whether queries hit triggers. The app loads them once at start
// (LoadProject) and every PhysicsWorld made afterwards uses them; tests may build their own.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/content/ContentError.h"

namespace oob {

class Content;

// One bit per layer, by the layer's index in PhysicsSettings::layers.
using LayerMask = std::uint32_t;
inline constexpr LayerMask kAllLayers = ~LayerMask{0};

// A pair of layer names whose colliders pass through each other.
struct LayerPair {
    std::string a;
    std::string b;

    template <class F>
    static void Describe(F& f) {
        f.Field("a", &LayerPair::a);
        f.Field("b", &LayerPair::b);
    }
};

class PhysicsSettings {
public:
    static constexpr std::size_t kMaxLayers = 32;
    static constexpr const char* kProjectFile = "data/physics.json";

    // Layer names; an object's layer name must be one of them. "Default", "Surface" and "Player"
    // are required. Every pair collides unless listed in `ignore`.
    std::vector<std::string> layers{"Default", "Surface", "Player"};
    std::vector<LayerPair> ignore;
    // Whether ray and sphere casts report trigger colliders by default.
    bool queriesHitTriggers = false;

    template <class F>
    static void Describe(F& f) {
        f.Field("layers", &PhysicsSettings::layers);
        f.Field("ignore", &PhysicsSettings::ignore);
        f.Field("queriesHitTriggers", &PhysicsSettings::queriesHitTriggers);
    }

    // The content check of the fields above: names unknown, repeated or missing, too many layers.
    // Each problem is one message naming the field; empty when all is well.
    std::vector<std::pair<std::string, std::string>> Problems() const;

    // -1 for a name that is not a layer.
    int LayerIndex(std::string_view name) const;
    // The layers named; names that are not layers add nothing.
    LayerMask Mask(std::initializer_list<std::string_view> names) const;
    // Every layer but those named.
    LayerMask AllExcept(std::initializer_list<std::string_view> names) const { return ~Mask(names); }
    // The layers that collide with layer `index` (all when index is out of range).
    LayerMask CollidesWith(int index) const;

    // Loads data/physics.json from the content root (the built-in values above when the root has none)
    // and makes it the project's settings. False, with located errors appended, when the file is bad;
    // the settings in force stay as they were.
    static bool LoadProject(Content& content, ContentErrors& errors);
    static const PhysicsSettings& Project();
    static void SetProject(std::shared_ptr<const PhysicsSettings> settings);

private:
    void Prepare() const;
    mutable bool _prepared = false;
    mutable std::array<LayerMask, kMaxLayers> _collides{};
};

}  // namespace oob
