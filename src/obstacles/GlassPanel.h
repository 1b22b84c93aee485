// A breakable pane across the path. Its trigger volume watches the character's colliders: jumped
// through, the pane bursts outward at once with a sound; run through, it crumbles shard by shard
// after the character leaves. The shards come from the Fracture on the pane or below it.
#pragma once

#include "audio/SoundHolder.h"
#include "platform/content/ComponentNeeds.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/fracture/Fracture.h"
#include "platform/physics/RigidBody.h"

#include <vector>

namespace oob {

class PlayerPhysics;

class GlassPanel : public Component {
public:
    using Component::Component;

    void OnFirstEnabled() override;
    void OnTriggerEnter(Component& otherCollider) override;
    void OnTriggerExit(Component& otherCollider) override;
    // Whether it broke; its shards are bodies and show their own motion.
    void HashState(StateHash& hash) const override;

    void Demolishion();
    Routine Activate(bool explosion);

    bool IsDemolished() const { return _demolished; }
    const std::vector<Ref<RigidBody>>& Fragments() const { return _fragments; }

    template <class F>
    static void Describe(F&) {}
    static void Needs(ComponentNeeds& n) { n.InScene<SoundHolder>(); }

private:
    // The character's PlayerPhysics when the collider's rigid body is it or below it.
    static PlayerPhysics* PlayerOf(const Component& collider);
    glm::vec3 BurstCentre() const;
    // Starts the one activation of this pane; later calls do nothing.
    void Release(bool explosion);

    bool _demolished = false;
    bool _released = false;
    std::vector<Ref<Component>> _inside;  // the character's colliders now in the volume
    Ref<Fracture> _fracture;
    std::vector<Ref<RigidBody>> _fragments;
};

}  // namespace oob
