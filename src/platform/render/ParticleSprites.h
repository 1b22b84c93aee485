// The particle sprites, drawn in code like the gem: white with the shape in alpha, so the effect's
// colours tint them. The ParticleDrawer makes each once, when it is first needed.
#pragma once

#include "platform/particles/ParticleEffect.h"
#include "platform/render/Bitmap.h"

namespace oob {

// A square image of side size. Drop and Spark point up (the top row leads when stretched along motion).
Bitmap MakeParticleSprite(ParticleEffect::Sprite sprite, int size);

}  // namespace oob
