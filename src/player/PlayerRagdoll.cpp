/*
 * Two skeletons exist side by side, matched bone by bone through their listing order, and the skin
 * is bound to one at a time. Enabling copies the animated pose onto the ragdoll and frees its
 * bodies; disabling freezes them, moves the character to where they ended up and records their
 * pose. The fixed step then fades that pose into the animation, with the skin still on the ragdoll
 * until FinishBlend rebinds it and finds the character's place on the path. Stored start poses
 * mark a blend in progress.
 */
#include "player/PlayerRagdoll.h"

#include "oobleck/Water.h"
#include "platform/anim/Skeleton.h"
#include "platform/anim/SkinnedMeshRenderer.h"
#include "platform/core/Scene.h"
#include "platform/core/Trace.h"
#include "platform/path/PathFollower.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/RigidBody.h"

#include <algorithm>

namespace oob {

namespace {

constexpr float kBlendSeconds = 1.0f;
constexpr float kExplosionStrength = 50.0f;
constexpr float kExplosionRadius = 1.0f;
constexpr float kExplosionUpward = 1.0f;
constexpr float kBuoyancy = 10.791f;

glm::quat Nlerp(glm::quat from, glm::quat to, float t) {
    // Negating a quaternion keeps its rotation but selects the shorter arc. The factor is not
    // limited here, so the caller clamps it.
    if (glm::dot(from, to) < 0) to = -to;
    return glm::normalize(from * (1 - t) + to * t);
}

}  // namespace

void PlayerRagdoll::OnFirstEnabled() {
    _mainCollider = GetComponentInChildren<CapsuleCollider>(true);
    _pathFollower = GetComponentInParent<PathFollower>();
    // Physics will carry the root bone away; DisableRagdoll uses this offset to put it back.
    _rootBoneDefaultLocalPos = RagdollRoot().LocalPosition();
    FindRigidbodies();
    // Until a punch or water fall frees them, the parts must not be driven by the simulation.
    for (auto& body : _ragdollRb) body->SetKinematic(true);
}

void PlayerRagdoll::FindRigidbodies() {
    const RigidBody* own = GetComponent<RigidBody>();
    _ragdollRb.clear();
    for (RigidBody* body : _ragdollBody->GetComponentsInChildren<RigidBody>(true)) {
        // The character's own body is left out, so freeing or freezing the parts does not touch
        // it.
        if (body != own) _ragdollRb.emplace_back(body);
    }
    _animBones = Skeleton::Listing(RootOf(*_animBody));
    _ragdollBones = Skeleton::Listing(RagdollRoot());
}

void PlayerRagdoll::SetBonesToSkin(SceneObject& body) {
    SceneObject& root = RootOf(body);
    _renderer->SetBones(&root, Skeleton::Listing(root));
}

void PlayerRagdoll::EnableRagdoll() {
    // A blend still running would switch the skin back and project onto the path while the parts fly.
    _blendTween.Kill();
    _blendTween = Tween();
    _fadeStartPositions.reset();
    _fadeStartRotations.reset();
    _isRagdolled = true;
    Trace::Emit("ragdoll", {{"on", true}});
    SetBonesToSkin(*_ragdollBody);
    if (_mainCollider) _mainCollider->SetEnabled(false);
    // The pose has to be copied before the bodies are freed, because the teleport below reads it
    // from the bones.
    for (std::size_t k = 0; k < PairedBones(); ++k) {
        _ragdollBones[k]->SetWorldPosition(_animBones[k]->WorldPosition());
        _ragdollBones[k]->SetWorldRotation(_animBones[k]->WorldRotation());
    }
    for (auto& body : _ragdollRb) {
        body->SetKinematic(false);
        // The physics world still holds the pose of the last step; the parts start from the one just set.
        SceneObject& bone = body->Object();
        body->Teleport(bone.WorldPosition(), bone.WorldRotation());
        // Any motion left from before is wiped here, so AddForce has to come after EnableRagdoll,
        // as Punch does it.
        body->SetVelocity(glm::vec3(0));
        body->SetAngularVelocity(glm::vec3(0));
    }
}

void PlayerRagdoll::AddForce(glm::vec3 center) {
    for (auto& body : _ragdollRb) {
        body->AddExplosionForce(kExplosionStrength, center, kExplosionRadius, kExplosionUpward, ForceMode::Impulse);
    }
}

void PlayerRagdoll::StopPartsVelocity() {
    if (!_isRagdolled) return;
    for (auto& body : _ragdollRb) {
        glm::vec3 velocity = body->Velocity();
        // Only the vertical part is cleared; sideways drift continues.
        velocity.y = 0;
        body->SetVelocity(velocity);
    }
}

void PlayerRagdoll::OnFixedStep() {
    _cameraTarget->SetWorldPosition(RagdollRoot().WorldPosition());
    // Only the ragdoll's position is followed, so its tumbling does not turn the camera target.
    _cameraTarget->SetLocalRotation(glm::quat(1, 0, 0, 0));
    FadeUpdate();
    WaterUpdate(static_cast<float>(GetTime().deltaTime));
}

void PlayerRagdoll::FadeUpdate() {
    if (_isRagdolled || !_fadeStartPositions || !_fadeStartRotations) return;
    // The OutBack overshoot above 1 holds the bones on the animated pose.
    const float t = std::clamp(_fadeValue, 0.0f, 1.0f);
    for (std::size_t k = 0; k < PairedBones(); ++k) {
        const glm::vec3 from = (*_fadeStartPositions)[k];
        // The start is fixed but the goal is read each step, so the blend follows an animation
        // that keeps moving. At t = 0.5 a bone is halfway between its recorded place and its
        // current animated one.
        _ragdollBones[k]->SetWorldPosition(from + (_animBones[k]->WorldPosition() - from) * t);
        _ragdollBones[k]->SetWorldRotation(Nlerp((*_fadeStartRotations)[k], _animBones[k]->WorldRotation(), t));
    }
}

void PlayerRagdoll::WaterUpdate(float h) {
    if (!_isRagdolled) return;
    const Water* water = Water::Default();
    if (!water) return;  // no water, no buoyancy
    const float level = water->Height();
    for (auto& body : _ragdollRb) {
        if (body->Object().WorldPosition().y < level) {
            glm::vec3 velocity = body->Velocity();
            // Added to velocity directly, so a part's mass plays no role: a step of 0.02 adds
            // about 0.216 upward to each part below the level.
            velocity.y += kBuoyancy * h;
            body->SetVelocity(velocity);
        }
    }
}

void PlayerRagdoll::DisableRagdoll() {
    for (auto& body : _ragdollRb) body->SetKinematic(true);
    _isRagdolled = false;
    Trace::Emit("ragdoll", {{"on", false}});
    if (_mainCollider) _mainCollider->SetEnabled(true);
    // The root bone's position must be read before the next line resets its offset, or the place
    // where the ragdoll ended up would be lost.
    Object().SetWorldPosition(RagdollRoot().WorldPosition());
    RagdollRoot().SetLocalPosition(_rootBoneDefaultLocalPos);
    _fadeValue = 0;
    _fadeStartPositions.emplace();
    _fadeStartRotations.emplace();
    for (std::size_t k = 0; k < PairedBones(); ++k) {
        // Recorded in world space after both moves above, so the fade starts from where the bones
        // are now.
        _fadeStartPositions->push_back(_ragdollBones[k]->WorldPosition());
        _fadeStartRotations->push_back(_ragdollBones[k]->WorldRotation());
    }
    _blendTween.Kill();
    _blendTween = GetScene()
                      .GetTweens()
                      .Value<float>(&Object(), _fadeValue, 1.0f, kBlendSeconds,
                                    [this](const float& value) { _fadeValue = value; })
                      .SetEase(Ease::OutBack)
                      .OnComplete([this] { FinishBlend(); });
}

void PlayerRagdoll::FinishBlend() {
    _blendTween = Tween();
    SetBonesToSkin(*_animBody);
    _fadeStartPositions.reset();
    _fadeStartRotations.reset();
    // The search covers the whole path, from 0 to 1, since a ragdoll may have been thrown forward
    // or back.
    _pathFollower->Project(Object().WorldPosition(), 0.0, 1.0);
    glm::vec3 local = Object().LocalPosition();
    // Distance along the path now belongs to the follower, so the local z offset is dropped. The
    // sideways x is kept, and PlayerPhysics eases it back.
    local.z = 0;
    Object().SetLocalPosition(local);
    _pathFollower->Rebuild();
}

glm::vec3 PlayerRagdoll::GetCurentBodyOrigin() const {
    // During the blend this is already the object's own position, as the ragdoll flag is cleared
    // when the blend starts.
    return _isRagdolled ? RagdollRoot().WorldPosition() : Object().WorldPosition();
}

}  // namespace oob
