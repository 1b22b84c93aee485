// The content loader as the fuzz targets drive it: a copy of the shipped content in the scratch folder,
// where each input replaces one file (a level, a material, a data asset) before a fresh loader reads it,
// so the input's references to the rest of the content resolve as they would in the game.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <type_traits>

#include "FuzzScratch.h"
#include "app/GameTypes.h"
#include "platform/content/Content.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Log.h"

namespace oob::fuzz {

inline const std::filesystem::path& ContentCopy() {
    static const std::filesystem::path root = [] {
        Log::SetEchoToStderr(false);
        const std::filesystem::path copy = ScratchDir() / "content";
        std::filesystem::copy(OOBLECK_SOURCE_CONTENT, copy, std::filesystem::copy_options::recursive);
        return copy;
    }();
    return root;
}

inline const TypeRegistry& GameRegistry() {
    static const TypeRegistry registry = [] {
        TypeRegistry types;
        RegisterGameTypes(types);
        return types;
    }();
    return registry;
}

// Writes the input over relPath in the content copy and loads it as T with a fresh loader: null with
// errors when refused. A refusal that names no file, or a success with errors, is a fault in itself.
template <class T>
std::shared_ptr<T> LoadInputAs(const std::string& relPath, const std::uint8_t* data, std::size_t size,
                               ContentErrors& errors) {
    WriteBytes(ContentCopy() / relPath, data, size);
    Content content(ContentCopy(), GameRegistry());
    std::shared_ptr<T> loaded;
    if constexpr (std::is_same_v<T, Template>) {
        loaded = content.LoadTemplate(relPath, errors);
    } else {
        loaded = content.template LoadAsset<T>(relPath, errors);
    }
    if (loaded ? !errors.empty() : errors.empty()) std::abort();
    for (const ContentError& error : errors) {
        if (error.file.empty() || error.message.empty()) std::abort();
    }
    return loaded;
}

}  // namespace oob::fuzz
