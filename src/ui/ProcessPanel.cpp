/*
 * Keeps the coin count of one run and swaps the tutorial line with an animation. Showing the
 * parent panel resets both. A coin counts only when its gem's flight completes, and a new text
 * appears only after the old one has shrunk away, so both lag behind the calls that ask for them.
 */
#include "ui/ProcessPanel.h"

#include "game/GameData.h"
#include "platform/core/Scene.h"
#include "platform/core/Trace.h"
#include "ui/MoneyManager.h"

#include <fmt/format.h>

namespace oob {

Ref<ProcessPanel> ProcessPanel::_default;

void ProcessPanel::OnCreated() {
    _default = this;
    _moneyAnim = GetComponent<MoneyAnimation>();
    _panel = GetComponentInParent<Panel>();
    _panel->onPanelShow.Add([this] { HandleOnPanelShow(); });
    _promoPanel->SetActive(GameData::Default().enablePromo);
}

void ProcessPanel::HandleOnPanelShow() {
    _coins = 0;
    _coinCounter->SetText("0<sprite index=0>");
    // Every run starts with an empty tutorial line: the last level's prompt does not belong to this one.
    GetScene().GetTweens().KillTarget(this);
    _tutorialTitle->SetText("");
}

void ProcessPanel::AddCoin(glm::vec3 position) {
    _moneyAnim->PlayGemUpAnim(
        position,
        [this] {
            // Run count and stored balance move together, on landing, so Coins() does not yet
            // include gems still in flight.
            ++_coins;
            MoneyManager::AddMoney(1);
            _coinCounter->SetText(fmt::format("{}<sprite index=0>", _coins));
            Trace::Emit("coin", {{"coins", _coins}});
        },
        true);
}

void ProcessPanel::SetTutorialText(const std::string& tutorialText) {
    Tweens& tweens = GetScene().GetTweens();
    // Both halves of the swap have this as target, so one kill stops whichever is running; the new
    // shrink starts from the scale the label has now.
    tweens.KillTarget(this);
    SceneObject* label = &_tutorialTitle->Object();
    TextLabel* text = _tutorialTitle.Get();
    auto setScale = [label](const glm::vec3& s) { label->SetLocalScale(s); };
    tweens.Value<glm::vec3>(label, label->LocalScale(), glm::vec3(0), 0.25f, setScale)
        .SetTarget(this)
        .SetMode(TimeMode::Real)
        .OnComplete([this, label, text, setScale, tutorialText, &tweens] {
            // Swapped at scale zero, 0.25 s after the call, so the change itself is not seen.
            text->SetText(tutorialText);
            // The pop-in overshoots; the text is fitted to the screen at its largest.
            text->largestScale = LargestValue(Ease::OutElastic);
            Trace::Emit("tutorial_text", {{"text", tutorialText}});
            tweens.Value<glm::vec3>(label, label->LocalScale(), glm::vec3(1), 4.0f, setScale)
                .SetTarget(this)
                .SetEase(Ease::OutElastic)
                .SetMode(TimeMode::Real);
        });
}

}  // namespace oob
