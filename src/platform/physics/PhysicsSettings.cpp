/*
 * Checks the layer and ignore lists, turns layer names into bit masks and holds the settings
 * object that Project returns. Mask, Prepare and the ignore check all resolve names through
 * LayerIndex, so they agree on what counts as a layer. CollidesWith builds its table on the first
 * call and reuses it, so layers and ignore must be final by then. LoadProject replaces the current
 * settings only when no file exists or the load succeeds.
 */
#include "platform/physics/PhysicsSettings.h"

#include <algorithm>
#include <filesystem>

#include "platform/content/Content.h"

namespace oob {
namespace {

std::shared_ptr<const PhysicsSettings>& ProjectSlot() {
    static std::shared_ptr<const PhysicsSettings> project = std::make_shared<PhysicsSettings>();
    return project;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> PhysicsSettings::Problems() const {
    std::vector<std::pair<std::string, std::string>> problems;
    if (layers.size() > kMaxLayers) {
        problems.emplace_back("layers", "has " + std::to_string(layers.size()) + " layers, at most " +
                                            std::to_string(kMaxLayers) + " are possible");
    }
    for (std::size_t i = 0; i < layers.size(); ++i) {
        if (layers[i].empty()) problems.emplace_back("layers", "layer " + std::to_string(i) + " has no name");
        // Looking only at earlier names reports each equal pair once: a name at 0, 2 and 5 gives
        // three messages, for (0, 2), (0, 5) and (2, 5).
        for (std::size_t j = 0; j < i; ++j) {
            if (layers[i] == layers[j]) {
                problems.emplace_back("layers", "names \"" + layers[i] + "\" twice (at " + std::to_string(j) +
                                                    " and " + std::to_string(i) + ")");
            }
        }
    }
    for (const char* required : {"Default", "Surface", "Player"}) {
        if (std::find(layers.begin(), layers.end(), required) == layers.end()) {
            problems.emplace_back("layers", std::string("lacks the layer \"") + required + "\", which the game uses");
        }
    }
    for (std::size_t i = 0; i < ignore.size(); ++i) {
        for (const std::string* name : {&ignore[i].a, &ignore[i].b}) {
            if (LayerIndex(*name) < 0) {
                problems.emplace_back("ignore", "entry " + std::to_string(i) + " names \"" + *name +
                                                    "\", which is not a layer" + DidYouMean(*name, layers));
            }
        }
    }
    return problems;
}

int PhysicsSettings::LayerIndex(std::string_view name) const {
    // The cap keeps every returned index below 32, so shifting a 32-bit LayerMask by it stays
    // defined. Of repeated names, the first wins.
    const auto count = std::min(layers.size(), kMaxLayers);
    for (std::size_t i = 0; i < count; ++i) {
        if (layers[i] == name) return static_cast<int>(i);
    }
    return -1;
}

LayerMask PhysicsSettings::Mask(std::initializer_list<std::string_view> names) const {
    LayerMask mask = 0;
    for (std::string_view name : names) {
        const int index = LayerIndex(name);
        if (index >= 0) mask |= LayerMask{1} << index;
    }
    return mask;
}

void PhysicsSettings::Prepare() const {
    _collides.fill(kAllLayers);
    for (const LayerPair& pair : ignore) {
        const int a = LayerIndex(pair.a);
        const int b = LayerIndex(pair.b);
        if (a < 0 || b < 0) continue;
        // Both rows are cleared to keep the table symmetric. With the default layers, ignoring
        // Surface (1) and Player (2) leaves row 1 as 0xFFFFFFFB and row 2 as 0xFFFFFFFD.
        _collides[std::size_t(a)] &= ~(LayerMask{1} << b);
        _collides[std::size_t(b)] &= ~(LayerMask{1} << a);
    }
    _prepared = true;
}

LayerMask PhysicsSettings::CollidesWith(int index) const {
    if (index < 0 || index >= static_cast<int>(kMaxLayers)) return kAllLayers;
    if (!_prepared) Prepare();
    return _collides[std::size_t(index)];
}

bool PhysicsSettings::LoadProject(Content& content, ContentErrors& errors) {
    if (!std::filesystem::exists(content.Root() / kProjectFile)) {
        SetProject(std::make_shared<PhysicsSettings>());
        return true;
    }
    auto settings = content.LoadAsset<PhysicsSettings>(kProjectFile, errors);
    if (!settings) return false;
    SetProject(std::move(settings));
    return true;
}

const PhysicsSettings& PhysicsSettings::Project() { return *ProjectSlot(); }

void PhysicsSettings::SetProject(std::shared_ptr<const PhysicsSettings> settings) {
    // Null becomes the default settings, so Project can always dereference the slot. The slot
    // drops its share of the old object, so a reference from an earlier Project call may no longer
    // be valid.
    ProjectSlot() = settings ? std::move(settings) : std::make_shared<PhysicsSettings>();
}

}  // namespace oob
