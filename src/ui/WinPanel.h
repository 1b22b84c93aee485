// The win screen: "Level {0} passed!" and the next button, which builds the next level.
#pragma once

#include "audio/SoundHolder.h"
#include "game/LevelManager.h"
#include "game/UIManager.h"
#include "platform/content/ComponentNeeds.h"
#include "platform/content/FieldOptions.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextLabel.h"
#include "ui/Panel.h"

namespace oob {

class WinPanel : public Component {
public:
    using Component::Component;
    void OnCreated() override;
    // Adds the click listener only; unlike the start screen it fills no text here, so the title
    // and the win sound wait for the panel's show event.
    void OnFirstEnabled() override;

    void HandleOnPanelShow();
    void HandleOnButtonClick();

    Ref<Button> _nextButton;
    Ref<TextLabel> _title;
    // Found on the own object in OnCreated, which is why Describe has no entry for it.
    Ref<Panel> _panel;

    template <class F>
    static void Describe(F& f) {
        f.Field("_nextButton", &WinPanel::_nextButton, Required{});
        f.Field("_title", &WinPanel::_title, Required{});
    }
    // The handlers call Default() on these three without asking whether they exist.
    static void Needs(ComponentNeeds& n) {
        n.OnObject<Panel>();
        n.InScene<LevelManager>();
        n.InScene<UIManager>();
        n.InScene<SoundHolder>();
    }
};

}  // namespace oob
