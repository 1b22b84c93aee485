// A UI picture: a colour, optionally times a sprite or texture named by content, filling the
// element's rect or, with preserveAspect, the largest rect of the picture's shape centred in it.
#pragma once

#include <glm/vec4.hpp>
#include <string>

#include "platform/content/FieldOptions.h"
#include "platform/core/Component.h"
#include "platform/ui/Rect2.h"

namespace oob {

class Image : public Component {
public:
    using Component::Component;

    glm::vec4 colour{1, 1, 1, 1};
    std::string sprite;  // empty: a plain colour rectangle
    bool preserveAspect = false;

    template <class F>
    static void Describe(F& f) {
        f.Field("colour", &Image::colour, Range{0, 1});
        f.Field("sprite", &Image::sprite);
        f.Field("preserveAspect", &Image::preserveAspect);
    }

    Rect2 ScreenRect() const;
    // Where to draw a picture of this width/height ratio, in pixels.
    Rect2 DrawRect(float pictureAspect) const;
    float EffectiveOpacity() const;
};

}  // namespace oob
