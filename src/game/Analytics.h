// Sets up the analytics and advertising service once, when first enabled.
#pragma once

#include "platform/core/Component.h"

namespace oob {

class Analytics : public Component {
public:
    using Component::Component;
    void OnFirstEnabled() override;

    template <class F>
    static void Describe(F&) {}
};

}  // namespace oob
