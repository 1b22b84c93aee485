// Material files, content/materials/*.json: {"shader": "lit", "transparent": false, "palette": "road",
// "colors": {...}, "floats": {...}, "textures": {...}}; "palette" names the role a level's palette
// colours it by. The content loader's asset loader for Material fields calls these;
// no GL context is needed, since textures stay file names until the SceneRenderer uploads them.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/render/Material.h"

namespace oob {

struct MaterialFileError {
    std::string pointer;  // JSON pointer of the bad value, e.g. "/colors/_BaseColor/2"; empty: the whole file
    std::string message;  // e.g. "expected a number, got \"red\""
    int line = 0;         // set instead of a pointer for syntax errors
    int column = 0;
};

// Texture paths are relative to contentRoot and may not leave it; the shader must exist as
// contentRoot/shaders/<name>.vert and .frag. Null with error set when anything is wrong.
std::shared_ptr<Material> LoadMaterialFile(const std::filesystem::path& file,
                                           const std::filesystem::path& contentRoot,
                                           MaterialFileError& error);

// The content root is the folder above the file's own (content/materials/x.json: content/).
// error reads "<file>: <pointer>: <message>", or "<file>:<line>:<column>: <message>" for a syntax error.
std::shared_ptr<Material> LoadMaterialFile(const std::filesystem::path& file, std::string& error);

}  // namespace oob
