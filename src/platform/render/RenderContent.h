// The render types content names: the components MeshHolder, MeshRenderer, DirectionalLight and
// InterpolatedMotion, and material files (materials/*.json) for Material fields. The app calls it while it
// fills its TypeRegistry; header-only, so the render library need not link the content loader (the caller
// does).
#pragma once

#include <memory>

#include "platform/content/TypeRegistry.h"
#include "platform/render/DirectionalLight.h"
#include "platform/render/InterpolatedMotion.h"
#include "platform/render/MaterialFile.h"
#include "platform/render/MeshHolder.h"
#include "platform/render/MeshRenderer.h"

namespace oob {

inline void RegisterRenderContent(TypeRegistry& registry) {
    registry.AddComponent<MeshHolder>("MeshHolder");
    registry.AddComponent<MeshRenderer>("MeshRenderer");
    registry.AddComponent<DirectionalLight>("DirectionalLight");
    registry.AddComponent<InterpolatedMotion>("InterpolatedMotion");
    registry.AddAssetLoader<Material>(
        [](const LoadContext& context, ContentError& error) -> std::shared_ptr<Material> {
            MaterialFileError detail;
            auto material = LoadMaterialFile(context.file, context.root, detail);
            if (!material) {
                error.pointer = detail.pointer;
                error.message = detail.message;
                error.line = detail.line;
                error.column = detail.column;
            }
            return material;
        },
        {"materials/*.json"});
}

}  // namespace oob
