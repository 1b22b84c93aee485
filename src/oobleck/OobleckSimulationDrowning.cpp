// The drowning of OobleckSimulation: the character sinks in a liquid pool, escape taps push it up,
// and reaching the bottom fails the level.
#include "audio/SoundHolder.h"
#include "game/GameData.h"
#include "game/UIManager.h"
#include "oobleck/FluidSurface.h"
#include "oobleck/OobleckSimulation.h"
#include "platform/content/Template.h"
#include "platform/core/Input.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Trace.h"
#include "platform/particles/ParticleEffect.h"
#include "player/PlayerJumpControll.h"

#include <algorithm>
#include <cmath>

namespace oob {

namespace {
// The frame time the tap strength was tuned for. A tap scaled by this frame's time instead gets
// weaker as the frame rate rises, until a fast display can no longer tap out at all.
constexpr float kTapFrameTime = 1.0f / 60;
constexpr float kExitJumpDepth = 0.3f;
constexpr float kRimFlashSeconds = 0.5f;
}  // namespace

void OobleckSimulation::StartPlayerDrowning() {
    if (!IsPlayerInBounds()) return;
    _isPlayerDrown = true;
    _drownSpeed = 0;
    OnPlayerDrownStateChange.Raise(true);
}

void OobleckSimulation::PlayerDrownUpdate() {
    const GameData& data = GameData::Default();
    const float dt = static_cast<float>(GetTime().deltaTime);
    _drownSpeed -= data.drownAcceleration * dt;
    if (GetInput().Pressed() && controllable) {
        _drownSpeed += data.clickSpeedChange * kTapFrameTime;
        Trace::Emit("drown_tap", {{"speed", static_cast<double>(_drownSpeed)}});
        SpawnDrownClickParts();
        PlayRimAnimation();
        OnDrownJump.Raise();
        SoundHolder::Default().PlayFromSoundPack("ObleckJump", false);
    }
    _drownSpeed = std::clamp(_drownSpeed, -data.maxDrownSpeed, data.maxDrownSpeed);
    // The tap's handlers may have forgotten the character (a punch does); then there is nothing to move.
    if (!_playerBody) return;
    SceneObject& body = _playerBody->Object();
    const glm::vec3 position = body.WorldPosition();
    float y = position.y + _drownSpeed * dt;
    const float centre = _fluid->Centre().y;
    if (tutorialDeep && y <= centre) {
        y = centre;
        OnPlayerTutorialDrownEnd.Raise();
    }
    body.SetWorldPosition({position.x, y, position.z});
    const float depth = y - _fluid->Bottom().y;
    _speedFactor = depth / Object().LocalScale().y;
    _exitJump = _fluid->Top().y - y <= kExitJumpDepth;
    if (depth <= 0) {
        StopPlayerDrowning();
        _playerBody = Ref<PlayerJumpControll>();
        // Only a level in play fails: a level won on this pool before it melted stays won.
        UIManager& ui = UIManager::Default();
        if (ui.CurentState() == UIManager::State::Process) {
            Trace::Emit("fail", {{"cause", "drown"}});
            ui.SetCurentState(UIManager::State::Fail);
        }
    }
}

void OobleckSimulation::StopPlayerDrowning() {
    if (!_isPlayerDrown) return;
    _isPlayerDrown = false;
    _drownSpeed = 0;
    OnPlayerDrownStateChange.Raise(false);
}

void OobleckSimulation::SpawnDrownClickParts() {
    if (!_drownClickPartsTemplate || !_playerBody) return;
    SceneObject* instance = SpawnOnSurface(*_drownClickPartsTemplate, _playerBody->Object().WorldPosition());
    if (const Material* material = _fluid->Material()) {
        ParticleEffect::SetStartColorInHierarchy(*instance, material->GetColor("_BaseColor"));
    }
    auto* splash = instance->GetComponentInChildren<ParticleEffect>(true);
    if (splash) splash->Play();
    GetScene().DestroyAfter(*instance, splash ? splash->Duration() : 0.0);
}

void OobleckSimulation::PlayRimAnimation() {
    _rimTween.Kill();
    if (!_fluid->Material()) return;  // made when the surface is first enabled
    Material& material = *_fluid->Material();
    const float intensity = _rimAnimIntensity;
    const Color colour = _rimAnimColor;
    // No easing of its own: the tweening library's default applies.
    _rimTween = GetScene().GetTweens().Value<float>(this, 0, 1, kRimFlashSeconds, [&material, intensity,
                                                                                     colour](const float& v) {
        const float f = std::exp2(intensity - intensity * v);
        material.SetColor("_RimColor", {f * colour.x, f * colour.y, f * colour.z, 1});
        material.SetFloat("_RimMin", v);
    });
}

}  // namespace oob
