/*
 * Shows and hides a UI subtree with tweens that carry the panel as their target, so that each call
 * can first kill whatever fade the previous one left running.
 */
#include "ui/Panel.h"

#include "platform/core/Scene.h"

namespace oob {

void Panel::OnFirstEnabled() {
    _group = Object().GetComponent<OpacityGroup>();
    Object().SetActive(!_hideOnStart);
    _group->SetBlocksInput(!_hideOnStart);
}

void Panel::ShowPanel() {
    // A running fade of this panel would otherwise finish later and undo this show.
    GetScene().GetTweens().KillTarget(this);
    Object().SetActive(true);
    // Listeners run with the object already active but before the fade begins, so they can fill in
    // the screen's content.
    onPanelShow.Raise();
    _group->SetOpacity(0);
    _group->SetBlocksInput(true);
    auto& tweens = GetScene().GetTweens();
    SceneObject* object = &Object();
    tweens.Value<glm::vec3>(object, object->LocalScale(), glm::vec3(1), _animDuration,
                            [object](const glm::vec3& s) { object->SetLocalScale(s); })
        .SetTarget(this);
    OpacityGroup* group = _group.Get();
    tweens.Value<float>(group, 0.0f, 1.0f, _animDuration, [group](const float& a) { group->SetOpacity(a); })
        .SetTarget(this);
}

void Panel::HidePanel() {
    GetScene().GetTweens().KillTarget(this);
    onPanelHide.Raise();
    Object().SetLocalScale(glm::vec3(1));
    // Input is released at the start of the fade, not the end, so a disappearing panel no longer
    // catches clicks.
    _group->SetBlocksInput(false);
    OpacityGroup* group = _group.Get();
    SceneObject* object = &Object();
    // The object is switched off on completion, since doing it at once would hide the fade.
    GetScene()
        .GetTweens()
        .Value<float>(group, 1.0f, 0.0f, _animDuration, [group](const float& a) { group->SetOpacity(a); })
        .SetTarget(this)
        .OnComplete([object] { object->SetActive(false); });
}

}  // namespace oob
