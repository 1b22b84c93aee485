// The in-game display: the coins of this run, the tutorial line and the promotion panel.
// Coins arrive through AddCoin (a gem flight each); tutorials set the line through SetTutorialText.
#pragma once

#include "game/GameData.h"
#include "platform/content/ComponentNeeds.h"
#include "platform/content/FieldOptions.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/TextLabel.h"
#include "ui/MoneyAnimation.h"
#include "ui/Panel.h"

#include <glm/vec3.hpp>

#include <string>

namespace oob {

class ProcessPanel : public Component {
public:
    using Component::Component;
    static ProcessPanel& Default() { return *_default.Get(); }
    static bool IsRegistered() { return static_cast<bool>(_default); }

    void OnCreated() override;
    void HandleOnPanelShow();
    void AddCoin(glm::vec3 position);
    void SetTutorialText(const std::string& tutorialText);
    int Coins() const { return _coins; }

    Ref<TextLabel> _coinCounter;
    Ref<TextLabel> _tutorialTitle;
    Ref<SceneObject> _promoPanel;

    template <class F>
    static void Describe(F& f) {
        f.Field("_coinCounter", &ProcessPanel::_coinCounter, Required{});
        f.Field("_tutorialTitle", &ProcessPanel::_tutorialTitle, Required{});
        f.Field("_promoPanel", &ProcessPanel::_promoPanel, Required{});
    }
    static void Needs(ComponentNeeds& n) {
        n.InParents<Panel>();
        n.OnObject<MoneyAnimation>();
        n.InScene<GameData>();
    }

private:
    static Ref<ProcessPanel> _default;
    int _coins = 0;
    Ref<Panel> _panel;
    Ref<MoneyAnimation> _moneyAnim;
};

}  // namespace oob
