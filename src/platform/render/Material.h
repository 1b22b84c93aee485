// How a surface is drawn: a shader name and named properties ("_BaseColor", "_RimMin", "_BaseMap"...).
// Loaded from content/materials/ and copied per renderer when a component changes its own colours;
// a copy is a plain value copy that shares only the (immutable) textures.
#pragma once

#include <filesystem>
#include <glm/vec4.hpp>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/render/Texture.h"

namespace oob {

class Material {
public:
    Material() = default;
    explicit Material(std::string shader, std::string name = {})
        : _shader(std::move(shader)), _name(std::move(name)) {}

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    const std::string& Shader() const { return _shader; }
    void SetShader(std::string shader) { _shader = std::move(shader); }

    // The role a level's palette colours it by ("road", "goo"; LevelPalette::Roles()); empty: none.
    const std::string& PaletteRole() const { return _paletteRole; }
    void SetPaletteRole(std::string role) { _paletteRole = std::move(role); }

    // Blended after the opaque draws, far to near, without writing depth.
    bool Transparent() const { return _transparent; }
    void SetTransparent(bool transparent) { _transparent = transparent; }

    void SetColor(std::string_view name, glm::vec4 colour) { _colours[std::string(name)] = colour; }
    void SetFloat(std::string_view name, float value) { _floats[std::string(name)] = value; }
    void SetTexture(std::string_view name, std::shared_ptr<const Texture> texture) {
        _textures[std::string(name)] = std::move(texture);
    }

    // A texture known by its file until a renderer with a GL context uploads it (material files are
    // read before, or without, a context); SetTexture of the same name then takes its place.
    void SetTextureFile(std::string_view name, std::filesystem::path file) {
        _textureFiles[std::string(name)] = std::move(file);
    }
    const std::map<std::string, std::filesystem::path, std::less<>>& TextureFiles() const { return _textureFiles; }

    std::optional<glm::vec4> FindColor(std::string_view name) const;
    std::optional<float> FindFloat(std::string_view name) const;
    const Texture* FindTexture(std::string_view name) const;
    glm::vec4 GetColor(std::string_view name, glm::vec4 fallback = glm::vec4(1)) const {
        return FindColor(name).value_or(fallback);
    }
    float GetFloat(std::string_view name, float fallback = 0) const {
        return FindFloat(name).value_or(fallback);
    }

    const std::map<std::string, glm::vec4, std::less<>>& Colors() const { return _colours; }
    const std::map<std::string, float, std::less<>>& Floats() const { return _floats; }
    const std::map<std::string, std::shared_ptr<const Texture>, std::less<>>& Textures() const {
        return _textures;
    }

private:
    std::string _shader = "lit";
    std::string _name;
    std::string _paletteRole;
    bool _transparent = false;
    std::map<std::string, glm::vec4, std::less<>> _colours;
    std::map<std::string, float, std::less<>> _floats;
    std::map<std::string, std::shared_ptr<const Texture>, std::less<>> _textures;
    std::map<std::string, std::filesystem::path, std::less<>> _textureFiles;
};

}  // namespace oob
