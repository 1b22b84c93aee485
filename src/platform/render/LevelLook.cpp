/*
 * Sets the palette as the look on creation, and clears it on destruction only if still current.
 */
#include "platform/render/LevelLook.h"

#include "platform/render/RenderSettings.h"

namespace oob {

void LevelLook::OnCreated() {
    if (palette) RenderSettings::SetLook(palette);
}

void LevelLook::OnDestroyed() {
    if (palette && RenderSettings::Look() == palette) RenderSettings::SetLook(nullptr);
}

}  // namespace oob
