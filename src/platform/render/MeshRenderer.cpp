#include "platform/render/MeshRenderer.h"

namespace oob {

Material* MeshRenderer::MaterialForWrite() {
    if (!_material) return nullptr;
    if (_material != _own) {
        _own = std::make_shared<Material>(*_material);
        _material = _own;
    }
    return _own.get();
}

}  // namespace oob
