// The tutorial's pointing hand and its click circle, drawn in code like the gem so the game needs no
// image file for them. Built once by the sprite set the first time a UI image names "hand" or
// "click_circle", then uploaded as a Texture.
#pragma once

#include "platform/render/Bitmap.h"

namespace oob {

// A square image: a cartoon hand pointing up with its index finger, the fingertip at the top middle
// (x 0.42, y 0.06 of the side), white with a dark outline and a blue cuff, transparent around it.
Bitmap MakeHandImage(int size);
// A square image: a white ring touching the edges, transparent inside and out, antialiased.
Bitmap MakeClickCircleImage(int size);

}  // namespace oob
