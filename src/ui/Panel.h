// A screen of the game: a UI subtree that fades in when shown and fades out and switches itself
// off when hidden. Only the state machine shows and hides panels; screens listen to onPanelShow.
#pragma once

#include "platform/content/ComponentNeeds.h"
#include "platform/content/FieldOptions.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/ui/OpacityGroup.h"

namespace oob {

class Panel : public Component {
public:
    using Component::Component;

    void OnFirstEnabled() override;
    void ShowPanel();
    void HidePanel();

    bool _hideOnStart = false;
    float _animDuration = 0.25f;
    Ref<OpacityGroup> _group;
    Event<> onPanelShow;
    Event<> onPanelHide;

    template <class F>
    static void Describe(F& f) {
        f.Field("_hideOnStart", &Panel::_hideOnStart);
        f.Field("_animDuration", &Panel::_animDuration, Range{0});
    }
    static void Needs(ComponentNeeds& n) { n.OnObject<OpacityGroup>(); }
};

}  // namespace oob
