#include "app/AutoplayTutorial.h"

#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "tutorial/FirstTutorial.h"

namespace oob {

namespace {
// The in-game display's tutorial line, as the scene names it.
constexpr const char* kLineName = "TutorialTitle";
// The line grows from nothing when it changes: it is read once it is half its size.
constexpr float kReadableScale = 0.5f;
}  // namespace

AutoplayTutorial::Sight AutoplayTutorial::Look(Scene& scene, double clock,
                                               std::optional<glm::vec3> position) {
    Sight seen;
    if (!_line) {
        SceneObject* object = scene.FindObject(kLineName);
        _line = object ? object->GetComponent<TextLabel>() : nullptr;
    }
    if (_line && _line->Object().ActiveInHierarchy() && _line->EffectiveOpacity() > 0 &&
        _line->Object().LocalScale().x >= kReadableScale) {
        seen.prompt = _line->text;
    }

    if (position && _lastPosition && *position != *_lastPosition) _moved = true;
    if (!position || !_lastPosition || *position != *_lastPosition) _movedAt = clock;
    _lastPosition = position;
    // A character that has not run yet is waiting for PLAY, not frozen by a lesson.
    seen.stillFor = _moved ? clock - _movedAt : 0;
    return seen;
}

std::optional<AutoplayTutorial::Want> AutoplayTutorial::Decide(const Sight& seen, bool buttonShown,
                                                               bool holding, double clock) {
    const bool frozen = seen.stillFor >= kStillFor;
    const bool prompted = !buttonShown && seen.prompt == FirstTutorial::kJumpText;
    switch (_phase) {
        case Phase::None:
            if (!prompted || !frozen) return std::nullopt;
            // The phase stays None, so a later call with the pointer up starts the hold.
            if (holding) return Want::Release;  // a hold begun before the freeze does not count
            _phase = Phase::Holding;
            _since = clock;

            return Want::Hold;
        case Phase::Holding:
            if (!frozen) {
                _phase = Phase::Woken;
                _since = clock;
                return Want::Hold;
            }
            // If the caller did not carry out the Hold, holding is false and the phase falls back
            // to None for another try.
            if (clock - _since < kGiveUp && holding) return Want::Hold;
            _phase = Phase::None;
            return Want::Release;
        case Phase::Woken:
            // Timed from the call that noticed the waking: noticed at 5.0, the hold ends from
            // 5.75.
            if (clock - _since < kSlamAfterWake && holding) return Want::Hold;
            _phase = Phase::None;
            return Want::Release;
    }
    return std::nullopt;
}

}  // namespace oob
