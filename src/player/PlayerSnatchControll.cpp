#include "player/PlayerSnatchControll.h"

#include "platform/anim/SkinnedMeshRenderer.h"
#include "platform/core/Input.h"
#include "platform/core/Scene.h"
#include "platform/core/Trace.h"

namespace oob {

namespace {
constexpr glm::vec4 kBlack{0, 0, 0, 1};
constexpr float kLoadedFlashSeconds = 0.25f;
}

void PlayerSnatchControll::OnFirstEnabled() {
    _lifecycle = GetComponentInParent<PlayerLifecycle>();
    _jumpControll = GetComponent<PlayerJumpControll>();
    _jumpControll->OnJump.Add([this] { HandleOnJump(); });
    _physics = GetComponent<PlayerPhysics>();
    _physics->OnSurfaceContactChanged.Add([this](bool arg) { HandleOnSurfaceContactChanged(arg); });
    _physics->OnObleckTouch.Add([this] { HandleOnObleckTouch(); });
    _physics->OnPunch.Add([this] { HandleOnPunched(); });
    _stateHandler = UIManager::Default().OnStateChanged.Add(
        [this](UIManager::State from, UIManager::State to) { HandleOnUiStateChanged(from, to); });
    // The glow changes only this character: its renderer gets a copy of the shared material.
    auto* renderer = GetComponentInChildren<SkinnedMeshRenderer>(true);
    // SetEmission and SnatchLoad use this pointer unchecked, so it falls back to the component's
    // own material and is not null from here on.
    _playerMaterial = renderer ? renderer->MaterialForWrite() : nullptr;
    if (!_playerMaterial) _playerMaterial = &_ownMaterial;
    // OnFrame stays off until play starts. The subscriptions above do not depend on the enabled
    // flag, which is how HandleOnUiStateChanged can switch the component on.
    SetEnabled(false);
}

void PlayerSnatchControll::OnDestroyed() {
    if (_stateHandler && UIManager::IsRegistered()) UIManager::Default().OnStateChanged.Remove(_stateHandler);
}

void PlayerSnatchControll::OnFrame() {
    if (!GetInput().Released()) return;
    // A release that cancels a charge leaves nothing loaded, so it never dives as well.
    if (_snatchLoadTimer) {
        KillSnatchLoad();
    } else if (_snatchLoaded && GetTime().timeScale > 0) {  // no dive starts while time stands still
        StartSnatch();
    }
}

void PlayerSnatchControll::SetEmission(glm::vec4 colour) { _playerMaterial->SetColor("_EmissionColor", colour); }

RoutineHandle PlayerSnatchControll::ActivateSnatch() { return StartRoutine(SnatchLoad()); }

Routine PlayerSnatchControll::SnatchLoad() {
    const glm::vec4 from = _playerMaterial->GetColor("_EmissionColor", kBlack);
    _colorTween = GetScene()
                      .GetTweens()
                      .Value<glm::vec4>(this, from, _snatchLoadEmission, _snatchActivationTime,
                                        [this](const glm::vec4& c) { SetEmission(c); })
                      .SetEase(Ease::InCubic);  // builds up, and is full only once loaded
    co_await WaitSeconds{_snatchActivationTime};
    _snatchLoaded = true;
    _snatchLoadTimer = 0;
    Trace::Emit("snatch", {{"phase", "loaded"}});
    FlashLoaded();
}

void PlayerSnatchControll::FlashLoaded() {
    // Near white, settling to the loaded glow: held in _colorTween, so whatever ends the glow ends it too.
    const glm::vec4 flash = glm::mix(glm::vec4(_snatchLoadEmission), glm::vec4(1), 0.75f);
    _colorTween.Kill();
    _colorTween = GetScene()
                      .GetTweens()
                      .Value<glm::vec4>(this, flash, _snatchLoadEmission, kLoadedFlashSeconds,
                                        [this](const glm::vec4& c) { SetEmission(c); })
                      .SetEase(Ease::OutQuad);
    OnSnatchLoaded.Raise();
}

void PlayerSnatchControll::KillSnatchLoad() {
    Trace::Emit("snatch", {{"phase", "cancel"}});
    _snatchLoaded = false;
    SetEmission(kBlack);
    _colorTween.Kill();
    StopCharge();
}

void PlayerSnatchControll::StopCharge() {
    StopRoutine(_snatchLoadTimer);
    _snatchLoadTimer = 0;
}

void PlayerSnatchControll::StartSnatch() {
    Trace::Emit("snatch", {{"phase", "dive"}});
    OnSnatchDive.Raise();
    _snatchLoaded = false;
    _isSnatching = true;
    _physics->ToggleSnatchState(true);
    if (_lifecycle) _lifecycle->isSnatching = true;
    _jumpControll->StopJump();
}

// Runs on every new surface contact and pool touch, dive or not, so it resets everything without
// checking _isSnatching first.
void PlayerSnatchControll::StopSnatch() {
    _snatchLoaded = false;
    _isSnatching = false;
    _physics->ToggleSnatchState(false);
    if (_lifecycle) _lifecycle->isSnatching = false;
    _colorTween.Kill();
    SetEmission(kBlack);
}

void PlayerSnatchControll::HandleOnJump() {
    if (!GetInput().Held()) return;
    Trace::Emit("snatch", {{"phase", "charge"}});
    // One charge at a time: left running, an older one would load the snatch after a cancelling
    // release, and the next ordinary release would dive. The new glow goes on from where it stands.
    _colorTween.Kill();
    StopCharge();
    _snatchLoadTimer = ActivateSnatch();
    _chargeFrame = GetTime().frameCount;
}

void PlayerSnatchControll::HandleOnSurfaceContactChanged(bool arg) {
    if (!arg) return;
    // A charge begun in the air must not load on the ground: only a jump charges.
    StopCharge();
    StopSnatch();
}

void PlayerSnatchControll::HandleOnObleckTouch() {
    // Like a landing, except for the charge of the bounce this very touch may have started.
    if (_snatchLoadTimer && _chargeFrame != GetTime().frameCount) StopCharge();
    _snatchLoaded = false;
    StopSnatch();
}

void PlayerSnatchControll::HandleOnPunched() {
    if (_snatchLoadTimer) KillSnatchLoad();
    if (_isSnatching) StopSnatch();
    if (_snatchLoaded) _snatchLoaded = false;
}

void PlayerSnatchControll::HandleOnUiStateChanged(UIManager::State oldState, UIManager::State newState) {
    // Only the step from Start to Process enables the component; entering Process from another
    // state leaves the flag as it was.
    if (oldState == UIManager::State::Start && newState == UIManager::State::Process) {
        SetEnabled(true);
    } else if (newState == UIManager::State::Win || newState == UIManager::State::Fail) {
        SetEnabled(false);
    }
}

}  // namespace oob
