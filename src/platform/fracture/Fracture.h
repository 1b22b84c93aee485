// A pane that breaks: when the level is built it cuts its box (PaneCut) into shards, each an
// inactive scene object with a rigid body, a convex hull collider and a mesh renderer, kept outside
// the pane's hierarchy. Breaking it in play (gameplay's glass panel calls Activate, then Demolish,
// then reads Fragments) only hides the pane and wakes the shards, so it costs no geometry.
#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <memory>
#include <optional>
#include <vector>

#include "platform/content/FieldOptions.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/fracture/PaneCut.h"
#include "platform/render/Material.h"

namespace oob {

class Fracture : public Component {
public:
    using Component::Component;

    int shardCount = 16;
    // 0: drawn from the scene's Random when the level is built (so --seed varies the cracks).
    int seed = 0;
    // The pane's box in its object's frame before scale (the box primitive is 1 x 1 x 1); its
    // thinnest axis, after the object's scale, is the thickness.
    glm::vec3 size{1, 1, 1};
    // Of the whole pane, shared among the shards by volume.
    float mass = 10;
    // Of the shards; empty: the pane's own renderer's material.
    std::shared_ptr<Material> material;
    // Where the shards live; empty: under the pane's topmost ancestor (the level manager, whose
    // children go with the level), or as roots when the pane is a root itself.
    Ref<SceneObject> fragmentParent;

    template <class F>
    static void Describe(F& f) {
        f.Field("shardCount", &Fracture::shardCount, Range{PaneCut::kMinShards, PaneCut::kMaxShards});
        f.Field("seed", &Fracture::seed, Range{0});
        f.Field("size", &Fracture::size, Range{0.0001});
        f.Field("mass", &Fracture::mass, Range{0.0001});
        f.Field("material", &Fracture::material);
        f.Field("fragmentParent", &Fracture::fragmentParent);
    }

    // The cut, done once here: a level build pays for it, not the step that breaks the pane.
    void OnCreated() override;
    // Shards never broken out go with the pane; broken ones outlive it.
    void OnDestroyed() override;

    // Switches the shards from held (kinematic, where the pane was) to simulated, now or, before
    // Demolish, from the moment they appear.
    void Activate();
    bool IsActivated() const { return _activated; }

    // Replaces the pane by its shards: the pane's renderer and its solid colliders are switched off
    // (a trigger on it stays), each shard is placed where its piece of the pane is now and joins the
    // physics world at once, so velocities and forces set in the same step take. Once only; later
    // calls do nothing.
    void Demolish();
    // The same, and when activated each shard gets an impulse of `impulse` (N·s) away from `point`
    // (a burst); without it they only fall (a crumble).
    void Demolish(glm::vec3 point, float impulse);
    bool IsDemolished() const { return _demolished; }

    // The shard objects in the cut's order; empty refs for those destroyed since.
    const std::vector<Ref<SceneObject>>& Fragments() const { return _fragments; }

private:
    void Build();
    void Break(std::optional<std::pair<glm::vec3, float>> push);
    SceneObject* FragmentParent() const;

    struct Piece {
        glm::vec3 centre;  // in the pane's frame after scale, no rotation or position
    };
    std::vector<Piece> _pieces;
    std::vector<Ref<SceneObject>> _fragments;
    bool _activated = false;
    bool _demolished = false;
};

}  // namespace oob
