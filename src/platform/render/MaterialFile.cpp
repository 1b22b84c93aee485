/*
 * Turns a JSON material file into a Material, or into one error that tells where the first problem
 * lies. LoadMaterialFile reads the text within a size limit, parses it and hands the document to a
 * Reader, which passes each top-level value to the check for its key. A check stores a value in
 * the material only after that value has passed; otherwise it records pointer and message through
 * Fail and returns false, and the false travels up until Read drops the half-filled material.
 * Shaders and textures are looked up on disk under the content root, so they must be in place
 * before the material is loaded.
 */
#include "platform/render/MaterialFile.h"

#include "platform/content/JsonFile.h"
#include "platform/core/InputFile.h"
#include "platform/core/JsonPointer.h"
#include "platform/render/Bitmap.h"
#include "platform/render/LevelPalette.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <vector>

namespace oob {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// A material is three levels deep; the cap keeps the parser from building deep documents out of a
// hostile file.
constexpr int kMaxDepth = 8;

// What was found instead, as the content loader words it: scalars as written, containers by kind.
std::string Got(const json& j) {
    if (j.is_array()) return "an array";
    if (j.is_object()) return "an object";
    // dump keeps the quotes around a string, so a message can tell the text "12" from the number
    // 12.
    return j.dump();
}

// Serves one document: it writes its error into the caller's object, which therefore has to
// outlive it.
class Reader {
public:
    Reader(fs::path root, MaterialFileError& error) : _root(std::move(root)), _error(error) {}

    // Starts from the "lit" shader, so a file without a "shader" key keeps that one, and {} gives
    // a plain lit material. The json type keeps object keys sorted, so with several bad values the
    // one reported is the first by key, not the first in the file.
    std::shared_ptr<Material> Read(const json& doc, std::string name) {
        if (!doc.is_object()) {
            Fail("", "expected an object, got " + Got(doc));
            return nullptr;
        }
        auto material = std::make_shared<Material>("lit", std::move(name));
        for (const auto& [key, value] : doc.items()) {
            // Appended rather than "/" + ...: g++ 12 at -O3 warns falsely (-Wrestrict) on the latter.
            std::string at = "/";
            // Escaping keeps a key that itself contains '/' as a single step of the pointer.
            at += EscapeJsonPointerToken(key);
            bool ok = true;
            if (key == "shader")
                ok = Shader(value, at, *material);
            else if (key == "transparent")
                ok = Transparent(value, at, *material);
            else if (key == "palette")
                ok = PaletteRole(value, at, *material);
            else if (key == "colors")
                ok = Properties(value, at, [&](const std::string& n, const json& v, const std::string& p) {
                    return Colour(n, v, p, *material);
                });
            else if (key == "floats")
                ok = Properties(value, at, [&](const std::string& n, const json& v, const std::string& p) {
                    return Float(n, v, p, *material);
                });
            else if (key == "textures")
                ok = Properties(value, at, [&](const std::string& n, const json& v, const std::string& p) {
                    return TextureFile(n, v, p, *material);
                });
            else
                ok = Fail(at, "unknown key \"" + key +
                                  "\" (a material has shader, transparent, palette, colors, floats, textures)");
            if (!ok) return nullptr;
        }
        return material;
    }

private:
    // Returns false so that a check can record its error and leave in one statement.
    bool Fail(std::string pointer, std::string message) {
        _error.pointer = std::move(pointer);
        _error.message = std::move(message);
        return false;
    }

    // A shader counts as known when at least one of its two files is there; with just one of them
    // the error names the other, which tells a misspelt name from an incomplete pair.
    bool Shader(const json& value, const std::string& at, Material& material) {
        if (!value.is_string() || value.get_ref<const std::string&>().empty())
            return Fail(at, "expected a shader name, got " + Got(value));
        const std::string& shader = value.get_ref<const std::string&>();
        // The name becomes part of a path, so only lower-case letters, digits, '_' and '-' get
        // through. Anything else, such as "../lit", skips the disk lookups below and ends as an
        // unknown shader.
        const bool plain = std::all_of(shader.begin(), shader.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        });
        const fs::path base = _root / "shaders" / shader;
        std::error_code ec;
        const bool vert = plain && fs::is_regular_file(base.string() + ".vert", ec);
        const bool frag = plain && fs::is_regular_file(base.string() + ".frag", ec);
        if (!vert && !frag) return Fail(at, "unknown shader \"" + shader + "\" (known: " + KnownShaders() + ")");
        // Half of a pair: the shader is known, one of its files is not there to read.
        if (!vert || !frag) {
            const std::string half = "shaders/" + shader + (vert ? ".frag" : ".vert");
            const bool there = fs::exists(_root / half, ec);
            return Fail(at, "shader \"" + shader + "\" needs " + half + ", which " +
                                (there ? "is not a regular file" : "is missing"));
        }
        material.SetShader(shader);
        return true;
    }

    std::string KnownShaders() const {
        std::vector<std::string> names;
        // With the error code given, a shaders folder that can't be opened yields no entries
        // instead of throwing, and the message then says "none in" that folder.
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(_root / "shaders", ec))
            if (entry.path().extension() == ".frag") names.push_back(entry.path().stem().string());
        // Directory order is unspecified; sorting makes the message the same on every machine.
        std::sort(names.begin(), names.end());
        std::string out;
        for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
        return out.empty() ? "none in " + (_root / "shaders").string() : out;
    }

    bool PaletteRole(const json& value, const std::string& at, Material& material) {
        const auto& roles = LevelPalette::Roles();
        std::string known;
        for (const std::string& role : roles) known += (known.empty() ? "" : ", ") + role;
        // The type test has to come first, because get<std::string>() throws on a value that is
        // not a string.
        if (!value.is_string() || std::find(roles.begin(), roles.end(), value.get<std::string>()) == roles.end())
            return Fail(at, "expected a palette role (" + known + "), got " + Got(value));
        material.SetPaletteRole(value.get<std::string>());
        return true;
    }

    bool Transparent(const json& value, const std::string& at, Material& material) {
        if (!value.is_boolean()) return Fail(at, "expected true or false, got " + Got(value));
        material.SetTransparent(value.get<bool>());
        return true;
    }

    // Every section maps property names, which the shaders' uniforms share, to values.
    template <class Each>
    bool Properties(const json& section, const std::string& at, Each each) {
        // The callback gets the name, the value and the value's full pointer, such as
        // "/floats/_RimMin". When it returns false it has already recorded the error, so nothing
        // is added here.
        if (!section.is_object()) return Fail(at, "expected an object of properties, got " + Got(section));
        for (const auto& [name, value] : section.items()) {
            const std::string pointer = at + "/" + EscapeJsonPointerToken(name);
            // A lone "_" is refused too, since at least one character must follow the underscore.
            if (name.size() < 2 || name[0] != '_')
                return Fail(pointer, "property names start with '_' (\"_BaseColor\"), got \"" + name + "\"");
            if (!each(name, value, pointer)) return false;
        }
        return true;
    }

    // Leaves out untouched on failure. Exactly 1e6 or -1e6 still passes; the test is made on the
    // double, before narrowing to float.
    bool Number(const json& value, const std::string& at, float& out) {
        if (!value.is_number()) return Fail(at, "expected a number, got " + Got(value));
        const double d = value.get<double>();
        if (!std::isfinite(d) || std::abs(d) > 1e6) return Fail(at, Got(value) + " is out of range");
        out = float(d);
        return true;
    }

    bool Colour(const std::string& name, const json& value, const std::string& at, Material& material) {
        if (!value.is_array() || value.size() < 3 || value.size() > 4)
            return Fail(at, "expected an array of 3 or 4 numbers (r, g, b[, a]), got " + Got(value));
        // Alpha starts at 1, so [0.5, 0.2, 0.1] becomes (0.5, 0.2, 0.1, 1) while a fourth number
        // replaces it.
        glm::vec4 colour{0, 0, 0, 1};
        // The index joins the pointer, so a bad blue value is reported at "/colors/_BaseColor/2".
        for (std::size_t i = 0; i < value.size(); ++i)
            if (!Number(value[i], at + "/" + std::to_string(i), colour[int(i)])) return false;
        material.SetColor(name, colour);
        return true;
    }

    bool Float(const std::string& name, const json& value, const std::string& at, Material& material) {
        float number = 0;
        if (!Number(value, at, number)) return false;
        material.SetFloat(name, number);
        return true;
    }

    bool TextureFile(const std::string& name, const json& value, const std::string& at, Material& material) {
        if (!value.is_string())
            return Fail(at, "expected a file path relative to the content root, got " + Got(value));
        const fs::path relative(value.get_ref<const std::string&>());
        // Normalising first exposes a path that climbs out halfway: "a/../../b.png" becomes
        // "../b.png" and is refused, while "a/../b.png" becomes "b.png" and stays inside.
        const fs::path normal = relative.lexically_normal();
        if (relative.empty() || relative.is_absolute() || (!normal.empty() && *normal.begin() == ".."))
            return Fail(at, Got(value) + " leaves the content root");
        const fs::path file = _root / normal;
        // Decoded in full, so that what passes here also loads when the material is drawn.
        std::string problem;
        // The decoded pixels are dropped again; the material keeps just the path.
        if (LoadPng(file.string(), &problem).Empty())
            return Fail(at, Got(value) + " is not a readable image: " + problem);
        material.SetTextureFile(name, file);
        return true;
    }

    fs::path _root;
    MaterialFileError& _error;
};

}  // namespace

// Fills error in one of three ways: message alone when the file can't be read, the parser's
// position and message when parsing fails, pointer and message when a value is refused.
std::shared_ptr<Material> LoadMaterialFile(const fs::path& file, const fs::path& contentRoot,
                                           MaterialFileError& error) {
    // Clears what an earlier load left behind, since the overload below picks its wording by
    // whether line and pointer are set.
    error = {};
    const std::optional<std::string> text = ReadBoundedFile(file, error.message, {kMaxContentFileBytes});
    if (!text) return nullptr;
    // The content loader's parser: syntax errors with line and column, duplicate keys and numbers
    // beyond a double refused.
    ContentErrors errors;
    const auto doc = ParseContentJson(*text, file.string(), errors, kMaxDepth);
    if (!doc) {
        error.pointer = errors.front().pointer;
        error.message = errors.front().message;
        error.line = errors.front().line;
        error.column = errors.front().column;
        return nullptr;
    }
    // The material is named after its file without the extension: "road.json" gives "road".
    return Reader(contentRoot, error).Read(*doc, file.stem().string());
}

// Leaves error as it was on success, so callers should go by the returned pointer.
std::shared_ptr<Material> LoadMaterialFile(const fs::path& file, std::string& error) {
    MaterialFileError detail;
    auto material = LoadMaterialFile(file, file.parent_path().parent_path(), detail);
    if (material) return material;
    // A line number marks a syntax error and takes precedence over the pointer. A message with
    // neither concerns the file as a whole.
    if (detail.line > 0)
        error = file.string() + ":" + std::to_string(detail.line) + ":" + std::to_string(detail.column) +
                ": " + detail.message;
    else if (!detail.pointer.empty())
        error = file.string() + ": " + detail.pointer + ": " + detail.message;
    else
        error = file.string() + ": " + detail.message;
    return nullptr;
}

}  // namespace oob
