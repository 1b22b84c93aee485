// Scene-wide drawing settings that gameplay changes: the sky material of the level being played.
#pragma once

#include <memory>

#include "platform/render/Material.h"

namespace oob {

class RenderSettings {
public:
    static const std::shared_ptr<Material>& Skybox() { return Sky(); }
    static void SetSkybox(std::shared_ptr<Material> material) { Sky() = std::move(material); }

private:
    static std::shared_ptr<Material>& Sky() {
        static std::shared_ptr<Material> sky;
        return sky;
    }
};

}  // namespace oob
