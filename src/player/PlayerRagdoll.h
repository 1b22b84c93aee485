// Swaps the character's animated body for a physical ragdoll when punched or fallen into the water,
// and blends back over one second when a part lands on "Surface" or enters a pool. Sits on the
// player's body beside PlayerPhysics; the ragdoll parts report their contacts via PlayerRagdollExit.
#pragma once

#include "platform/anim/SkinnedMeshRenderer.h"
#include "platform/content/ComponentNeeds.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Tween.h"
#include "platform/path/PathFollower.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/RigidBody.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <algorithm>
#include <optional>
#include <vector>

namespace oob {


class PlayerRagdoll : public Component {
public:
    using Component::Component;

    void OnFirstEnabled() override;
    void OnFixedStep() override;

    void EnableRagdoll();
    // Explosion impulse from the hit point: strength 50, radius 1, upward modifier 1.
    void AddForce(glm::vec3 center);
    void StopPartsVelocity();
    void DisableRagdoll();
    glm::vec3 GetCurentBodyOrigin() const;

    bool IsRagdolled() const { return _isRagdolled; }
    // The blend back to the animated pose is running.
    bool IsBlending() const { return _fadeStartPositions.has_value(); }
    float FadeValue() const { return _fadeValue; }

    // Authored.
    Ref<SceneObject> _animBody;
    Ref<SceneObject> _ragdollBody;
    Ref<SkinnedMeshRenderer> _renderer;
    Ref<SceneObject> _cameraTarget;

    template <class F>
    static void Describe(F& f) {
        f.Field("_animBody", &PlayerRagdoll::_animBody, Required{});
        f.Field("_ragdollBody", &PlayerRagdoll::_ragdollBody, Required{});
        f.Field("_renderer", &PlayerRagdoll::_renderer, Required{});
        f.Field("_cameraTarget", &PlayerRagdoll::_cameraTarget, Required{});
    }
    static void Needs(ComponentNeeds& n) {
        n.InParents<PathFollower>();
        n.OnObject<RigidBody>();
    }

private:
    void FindRigidbodies();
    void SetBonesToSkin(SceneObject& body);
    void FadeUpdate();
    void WaterUpdate(float h);
    void FinishBlend();
    // The holders' first children; a holder whose skeleton has no bones stands for its own root.
    static SceneObject& RootOf(SceneObject& holder) { return holder.ChildCount() ? holder.Child(0) : holder; }
    SceneObject& RagdollRoot() const { return RootOf(*_ragdollBody); }
    // Bones paired by listing position; the check keeps both skeletons alike, this keeps a mismatch harmless.
    std::size_t PairedBones() const { return std::min(_animBones.size(), _ragdollBones.size()); }

    float _fadeValue = 0;
    glm::vec3 _rootBoneDefaultLocalPos{0};
    Ref<CapsuleCollider> _mainCollider;
    Ref<PathFollower> _pathFollower;
    std::vector<Ref<SceneObject>> _animBones;
    std::vector<Ref<SceneObject>> _ragdollBones;
    std::vector<Ref<RigidBody>> _ragdollRb;
    std::optional<std::vector<glm::vec3>> _fadeStartPositions;
    std::optional<std::vector<glm::quat>> _fadeStartRotations;
    bool _isRagdolled = false;
    // Held so that a new ragdoll can kill it: two blends must never fight.
    Tween _blendTween;
};

}  // namespace oob
