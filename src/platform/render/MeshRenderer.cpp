#include "platform/render/MeshRenderer.h"

#include "platform/render/RenderSettings.h"

namespace oob {

const std::shared_ptr<Material>& MeshRenderer::SharedMaterial() const {
    const auto& look = RenderSettings::Look();
    if (!look || !_material || _material->PaletteRole().empty()) return _material;
    _recoloured = look->Recolour(_material);
    return _recoloured;
}

Material* MeshRenderer::MaterialForWrite() {
    if (!_material) return nullptr;
    if (_material != _own) {
        // The copy starts as it is drawn now, in the level's colours.
        _own = std::make_shared<Material>(*SharedMaterial());
        _own->SetPaletteRole({});
        _material = _own;
    }
    return _own.get();
}

}  // namespace oob
