// The start screen: shows the level number and the money balance, and starts the run.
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

class StartPanel : public Component {
public:
    using Component::Component;
    void OnCreated() override;
    // Fills the texts directly as well, so they are right even if the panel's show event has not
    // fired yet.
    void OnFirstEnabled() override;

    void HandleOnPanelShow();
    // Switches the UI state first, then the camera's when a camera system is registered, and plays
    // the click last.
    void HandleOnButtonStart();

    Ref<Button> _buttonStart;
    Ref<TextLabel> _title;
    Ref<TextLabel> _coinCointer;
    Ref<Panel> _panel;

    template <class F>
    static void Describe(F& f) {
        f.Field("_buttonStart", &StartPanel::_buttonStart, Required{});
        f.Field("_title", &StartPanel::_title, Required{});
        f.Field("_coinCointer", &StartPanel::_coinCointer, Required{});
    }
    // Lists what the handlers use without testing. CameraSystem is absent because the start
    // handler asks IsRegistered first.
    static void Needs(ComponentNeeds& n) {
        n.OnObject<Panel>();
        n.InScene<LevelManager>();
        n.InScene<UIManager>();
        n.InScene<SoundHolder>();
    }
};

}  // namespace oob
