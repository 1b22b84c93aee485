// A level's look as content: put on an object of a level template, it names the level's palette
// (levels/palettes/*.json), which becomes the look (sky, fog, sun, surface colours) when the level is
// built and stays until the next level's replaces it.
#pragma once

#include <memory>

#include "platform/content/FieldOptions.h"
#include "platform/core/Component.h"
#include "platform/render/LevelPalette.h"

namespace oob {

class LevelLook : public Component {
public:
    using Component::Component;

    template <class F>
    static void Describe(F& f) {
        f.Field("palette", &LevelLook::palette, Required{});
    }

    std::shared_ptr<LevelPalette> palette;

    // In the creation step, so that components which copy their material when first enabled (a pool's
    // surface) copy it in this level's colours.
    void OnCreated() override;
    // The look ends with its level unless another one has taken over already.
    void OnDestroyed() override;
};

}  // namespace oob
