// Scene-wide drawing settings that gameplay changes: the sky material of the level being played, and
// the level's look (its palette: sky, fog, sun and surface colours), which a LevelLook sets when its
// level is built.
#pragma once

#include <memory>

#include "platform/render/LevelPalette.h"
#include "platform/render/Material.h"

namespace oob {

class RenderSettings {
public:
    static const std::shared_ptr<Material>& Skybox() { return Sky(); }
    static void SetSkybox(std::shared_ptr<Material> material) { Sky() = std::move(material); }

    // The look also takes the sky (a later SetSkybox still wins); null clears it, and its sky with it.
    static const std::shared_ptr<const LevelPalette>& Look() { return CurrentLook(); }
    static void SetLook(std::shared_ptr<const LevelPalette> palette) {
        if (CurrentLook() && Sky() == CurrentLook()->Sky()) Sky() = nullptr;
        CurrentLook() = std::move(palette);
        if (CurrentLook()) Sky() = CurrentLook()->Sky();
    }

private:
    static std::shared_ptr<Material>& Sky() {
        static std::shared_ptr<Material> sky;
        return sky;
    }
    static std::shared_ptr<const LevelPalette>& CurrentLook() {
        static std::shared_ptr<const LevelPalette> look;
        return look;
    }
};

}  // namespace oob
