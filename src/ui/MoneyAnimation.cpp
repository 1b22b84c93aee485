/*
 * Flies a fresh copy of the gem image to the money target in overlapping tweens. The gem fades in
 * and pops up to full size while a one-second flight carries it; the flight's completion starts a
 * quarter-second fade and shrink, whose own completion reports the arrival and destroys the gem.
 * Several gems can fly at once, since each call keeps its state in its lambdas.
 */
#include "ui/MoneyAnimation.h"

#include "platform/camera/Camera.h"
#include "platform/content/Content.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/ui/Image.h"

namespace oob {

void MoneyAnimation::PlayGemUpAnim(glm::vec3 position, std::function<void()> onComplete, bool worldPosition) {
    Scene& scene = GetScene();
    Tweens& tweens = scene.GetTweens();
    // Picks a separate line through the noise for each gem, so that gems in flight together wobble
    // differently.
    const float seed = static_cast<float>(GetRandom().Range(0, 10000));

    SceneObject& gemObject = Content::Current().Instantiate(*_moneyImage, scene);
    Image* gem = gemObject.GetComponentInChildren<Image>(true);
    const glm::vec4 full = gem->colour;
    const glm::vec4 clear(full.x, full.y, full.z, 0);
    gem->colour = clear;

    SceneObject& target = _moneyTarget->Object();
    // As a child of the target, the gem has its destination at local position 0, which the flight
    // below relies on.
    gemObject.SetParent(&target, true);
    if (worldPosition) position = Camera::Main()->WorldToScreenPoint(position);
    gemObject.SetWorldPosition(position);
    gemObject.SetLocalScale(glm::vec3(0.25f));

    auto setColour = [gem](const glm::vec4& c) { gem->colour = c; };
    auto setScale = [&gemObject](const glm::vec3& s) { gemObject.SetLocalScale(s); };
    tweens.Value<glm::vec4>(gem, clear, full, 1.0f, setColour);
    tweens.Value<glm::vec3>(&gemObject, gemObject.LocalScale(), glm::vec3(1), 0.25f, setScale).SetEase(Ease::OutBack);

    // Read after the gem is parented and placed, so it is the offset from the target.
    const glm::vec2 s(gemObject.LocalPosition());
    tweens
        .Start(&gemObject, 1.0f,
               [&gemObject, &scene, s, seed](float v) {
                   const glm::vec2 base = s * (1 - v);
                   // The offset turned by a right angle and equally long, so a longer flight
                   // wobbles wider: (200, 100) gives (100, -200).
                   const glm::vec2 side(s.y, -s.x);
                   // Rises from 0 to 1 at half-way and falls back, 0.5 at both v = 0.25 and v =
                   // 0.75, so the wobble disturbs neither the start nor the landing.
                   const float envelope = v <= 0.5f ? 2 * v : 2 - 2 * v;
                   const float t = static_cast<float>(scene.GetTime().gameTime);
                   const float wobble = (PerlinNoise(1.2f * t, seed) - 0.5f) * envelope;
                   gemObject.SetLocalPosition(glm::vec3(base + side * wobble, 0));
               })
        .SetEase(Ease::InQuad)
        .OnComplete([this, gem, clear, setColour, setScale, &gemObject, &tweens, onComplete = std::move(onComplete)] {
            tweens.Value<glm::vec4>(gem, gem->colour, clear, 0.25f, setColour);
            tweens.Value<glm::vec3>(&gemObject, gemObject.LocalScale(), glm::vec3(0.25f), 0.25f, setScale)
                .SetEase(Ease::InBack)
                .OnComplete([this, &gemObject, onComplete] {
                    onAnimCompleted.Raise();
                    if (onComplete) onComplete();
                    // Nothing uses a finished gem again; letting them pile up under the target would leak.
                    gemObject.Destroy();
                });
        });
}

}  // namespace oob
