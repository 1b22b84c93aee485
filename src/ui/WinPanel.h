// The win screen: "Level {0} passed!" and the next button, which builds the next level.
#pragma once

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
    void OnFirstEnabled() override;

    void HandleOnPanelShow();
    void HandleOnButtonClick();

    Ref<Button> _nextButton;
    Ref<TextLabel> _title;
    Ref<Panel> _panel;

    template <class F>
    static void Describe(F& f) {
        f.Field("_nextButton", &WinPanel::_nextButton);
        f.Field("_title", &WinPanel::_title);
    }
};

}  // namespace oob
