/*
 * Eases the hand's scale towards a size picked from the pointer's state each frame, and spawns a
 * circle on a press or release. Each circle has its own tweens and its own timed destruction, so
 * quick taps can overlap.
 */
#include "tutorial/TutorialHand.h"

#include <algorithm>
#include <glm/common.hpp>
#include <glm/vec4.hpp>

#include "platform/content/Content.h"
#include "platform/core/Input.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Tween.h"
#include "platform/ui/Image.h"

namespace oob {

namespace {
constexpr float kHeldScale = 0.5f;
constexpr float kScaleRate = 30;
}  // namespace

void TutorialHand::OnFrame() {
    const Input& input = GetInput();
    const glm::vec3 target(input.Held() ? kHeldScale : 1.0f);
    // Covers a share of the remaining way: at 60 frames a second it is 0.5, so a press takes the
    // scale from 1 to 0.75, then 0.625. The cap stops frames longer than 1/30 s from overshooting.
    const float factor = std::min(kScaleRate * static_cast<float>(GetTime().deltaTime), 1.0f);
    SceneObject& hand = Object();
    hand.SetLocalScale(glm::mix(hand.LocalScale(), target, factor));
    // A press and a release in one frame still make one circle.
    if (input.Pressed() || input.Released()) SpawnClickCircle();
}

void TutorialHand::SpawnClickCircle() {
    Scene& scene = GetScene();
    SceneObject& circle = Content::Current().Instantiate(*_clickCircle, &*_circlesHolder);
    circle.SetLocalPosition({0, 0, 0});
    Tweens& tweens = scene.GetTweens();
    tweens.Value<glm::vec3>(&circle, circle.LocalScale(), glm::vec3(1) * _targetScale, _animDuration,
                            [&circle](const glm::vec3& s) { circle.SetLocalScale(s); });
    if (Image* image = circle.GetComponentInChildren<Image>(true)) {
        tweens.Value<glm::vec4>(&circle, image->colour, glm::vec4(1, 1, 1, 0), _animDuration,
                                [image](const glm::vec4& c) { image->colour = c; });
    }
    // Matches the tweens' duration, so the circle goes once it has faded out.
    scene.DestroyAfter(circle, _animDuration);
}

}  // namespace oob
