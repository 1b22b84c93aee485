/*
 * Turns the coin's model a little on each fixed step and, on a touch by the body that carries
 * PlayerPhysics, counts the coin and plays its sound. The pickup then removes this component at
 * once, while a tween shrinks the model and destroys the whole coin object at its end.
 */
#include "obstacles/RoadCoin.h"

#include "audio/SoundHolder.h"
#include "platform/core/Scene.h"
#include "platform/core/StateHash.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "player/PlayerPhysics.h"

#include <glm/gtc/quaternion.hpp>

namespace oob {

void RoadCoin::OnFixedStep() {
    if (!_model) return;
    const float degrees = _rotationSpeed * static_cast<float>(Time::kFixedStep);
    // Multiplied on the right, the step turns about the model's own up axis, however the model is
    // tilted.
    _model->SetLocalRotation(_model->LocalRotation() * glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0)));
}

void RoadCoin::HashState(StateHash& hash) const { hash.Add(Object().WorldPosition()); }

void RoadCoin::OnTriggerEnter(Component& otherCollider) {
    const RigidBody* body = Collider::BodyOf(otherCollider);
    if (!body || !body->Object().GetComponent<PlayerPhysics>()) return;
    if (!_model) return;
    ProcessPanel::Default().AddCoin(_model->WorldPosition());
    SoundHolder::Default().PlayFromSoundPack("Coin", false);
    // The tween's callbacks run after this component is gone, so they hold references of their own
    // and test them before use.
    Ref<SceneObject> model = _model;
    Ref<SceneObject> coin = &Object();
    const glm::vec3 from = model->LocalScale();
    // Bound to the model, not to this component, which goes at once below.
    GetScene()
        .GetTweens()
        .Value<glm::vec3>(model.Get(), from, glm::vec3(0.01f), 0.25f,
                          [model](const glm::vec3& s) {
                              if (model) model->SetLocalScale(s);
                          })
        .SetEase(Ease::InBack)
        .OnComplete([coin] {
            if (coin) coin->Destroy();
        });
    // Counted once: no more spin, no more pickups.
    Object().RemoveComponent(*this);
}

}  // namespace oob
