// The compute types content names: compute program files (compute/*.comp) for ComputeKernelFile
// fields, each compiled by the shader check as GLSL 4.30 and checked for declared kernels, a group size
// and a C++ twin per kernel. The app calls it while it fills its TypeRegistry, before the render types.
#pragma once

#include <filesystem>
#include <memory>

#include "platform/compute/ComputeDevice.h"
#include "platform/compute/ComputeKernelFile.h"
#include "platform/content/JsonFile.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/InputFile.h"
#include "platform/render/ShaderCheck.h"

namespace oob {

inline void RegisterComputeContent(TypeRegistry& registry) {
    registry.AddRequiredFile("compute/fluid.comp", "the goo runs this kernel when no effect names another");
    registry.AddAssetLoader<ComputeKernelFile>(
        [check = ShaderCheck()](const LoadContext& context,
                                ContentError& error) -> std::shared_ptr<ComputeKernelFile> {
            if (const auto fault = check.Check(context.file, context.path)) {
                if (fault->toolMissing)
                    error.file = std::filesystem::path(context.display).parent_path().generic_string();
                error.line = fault->line;
                error.message = fault->message;
                return nullptr;
            }
            const std::optional<std::string> text =
                ReadBoundedFile(context.file, error.message, {kMaxContentFileBytes});
            if (!text) return nullptr;
            auto file = std::make_shared<ComputeKernelFile>();
            file->program = context.file.stem().string();
            file->source = KernelSource::Parse(*text, &error.message);
            if (!error.message.empty()) return nullptr;
            for (const std::string& kernel : file->source.kernels) {
                if (!ComputeDevice::HasCpuTwin(file->program, kernel)) {
                    error.message = "kernel '" + kernel + "' has no C++ twin for the CPU backend";
                    return nullptr;
                }
            }
            return file;
        },
        {"compute/*.comp"});
}

}  // namespace oob
