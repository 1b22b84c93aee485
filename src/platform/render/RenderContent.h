// The render types content names: the components MeshHolder, MeshRenderer, DirectionalLight,
// InterpolatedMotion and LevelLook, material files (materials/*.json) for Material fields, palette files
// (levels/palettes/*.json) for LevelPalette fields, and the shader files that
// CheckAll compiles (shaders/*.vert, *.frag, compute/*.comp). The app calls it while it fills its
// TypeRegistry.
#pragma once

#include <memory>

#include "platform/content/JsonFile.h"
#include "platform/content/TypeRegistry.h"
#include "platform/render/DirectionalLight.h"
#include "platform/render/InterpolatedMotion.h"
#include "platform/render/LevelLook.h"
#include "platform/render/MaterialFile.h"
#include "platform/render/MeshHolder.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Renderer.h"
#include "platform/render/ShaderCheck.h"

namespace oob {

inline void RegisterRenderContent(TypeRegistry& registry) {
    for (const std::string& shader : Renderer::BuiltInShaders())
        for (const char* stage : {".vert", ".frag"})
            registry.AddRequiredFile("shaders/" + shader + stage, "the renderer draws with it, named or not");
    registry.AddComponent<MeshHolder>("MeshHolder");
    registry.AddComponent<MeshRenderer>("MeshRenderer");
    registry.AddComponent<DirectionalLight>("DirectionalLight");
    registry.AddComponent<InterpolatedMotion>("InterpolatedMotion");
    registry.AddComponent<LevelLook>("LevelLook");
    registry.AddAssetLoader<LevelPalette>(
        [](const LoadContext& context, ContentError& error) -> std::shared_ptr<LevelPalette> {
            const auto doc = ReadContentJson(context, error);
            return doc ? ReadLevelPalette(*doc, error) : nullptr;
        },
        {"levels/palettes/*.json"});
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
    registry.AddAssetLoader<CheckedShader>(
        [check = ShaderCheck()](const LoadContext& context,
                                ContentError& error) -> std::shared_ptr<CheckedShader> {
            if (const auto fault = check.Check(context.file, context.path)) {
                // Said of the folder, so that every shader in it reports the one missing tool once.
                if (fault->toolMissing)
                    error.file = std::filesystem::path(context.display).parent_path().generic_string();
                error.line = fault->line;
                error.message = fault->message;
                return nullptr;
            }
            return std::make_shared<CheckedShader>(CheckedShader{context.path});
        },
        {"shaders/*.vert", "shaders/*.frag", "compute/**.comp"});
}

}  // namespace oob
