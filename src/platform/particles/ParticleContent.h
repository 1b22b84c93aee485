// The particle types content names: the ParticleEffect component and its enums. The app calls it while
// it fills its TypeRegistry, as it does for the render types.
#pragma once

#include "platform/content/TypeRegistry.h"
#include "platform/particles/ParticleEffect.h"

namespace oob {

inline void RegisterParticleContent(TypeRegistry& registry) {
    registry.AddComponent<ParticleEffect>("ParticleEffect");
    using E = ParticleEffect;
    registry.AddEnum<E::Shape>(
        {{"Point", E::Shape::Point}, {"Sphere", E::Shape::Sphere}, {"Cone", E::Shape::Cone}, {"Box", E::Shape::Box}});
    registry.AddEnum<E::Space>({{"Local", E::Space::Local}, {"World", E::Space::World}});
    registry.AddEnum<E::Blend>({{"Alpha", E::Blend::Alpha}, {"Additive", E::Blend::Additive}});
    registry.AddEnum<E::Sprite>({{"SoftDot", E::Sprite::SoftDot}, {"Ring", E::Sprite::Ring},
                                 {"Spark", E::Sprite::Spark}, {"Drop", E::Sprite::Drop},
                                 {"Square", E::Sprite::Square}});
    registry.AddEnum<E::Facing>(
        {{"Camera", E::Facing::Camera}, {"Stretched", E::Facing::Stretched}, {"Flat", E::Facing::Flat}});
}

}  // namespace oob
