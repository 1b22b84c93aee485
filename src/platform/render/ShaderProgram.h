// A linked GL program from a vertex and a fragment shader file (GLSL 3.30 within what ES 3.00 allows).
// The Renderer loads one per shader name from content/shaders/; errors name the file and carry the GL log.
#pragma once

#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace oob {

class ShaderProgram {
public:
    struct Uniform {
        std::string name;
        unsigned type;  // GL type enum: GL_FLOAT_VEC4, GL_SAMPLER_2D...
        int location;
    };

    // Null with *error set: "<file>: compile error:" and the info log, or the link log naming both files.
    // defines ("#define SHADOW 0\n"...) go in both stages right after their #version line; the logs
    // still count the files' own lines.
    static std::unique_ptr<ShaderProgram> FromFiles(const std::string& vertexPath,
                                                    const std::string& fragmentPath, std::string* error,
                                                    std::string_view defines = {});
    static std::unique_ptr<ShaderProgram> FromSources(const std::string& vertexSource,
                                                      const std::string& vertexName,
                                                      const std::string& fragmentSource,
                                                      const std::string& fragmentName, std::string* error);
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    void Use() const;
    unsigned Id() const { return _id; }
    // -1 when the program has no active uniform of that name (setting -1 is a no-op in GL).
    int Location(std::string_view name) const;
    const std::vector<Uniform>& Uniforms() const { return _uniforms; }

    // The program must be in use.
    static void Set(int location, float value);
    static void Set(int location, int value);
    static void Set(int location, const glm::vec3& value);
    static void Set(int location, const glm::vec4& value);
    static void Set(int location, const glm::mat3& value);
    static void Set(int location, const glm::mat4& value);
    static void Set(int location, std::span<const glm::mat4> values);
    static void Set(int location, std::span<const glm::vec4> values);

private:
    ShaderProgram() = default;
    unsigned _id = 0;
    std::vector<Uniform> _uniforms;
    std::unordered_map<std::string, int> _locations;
};

// Vertex attribute slots every shader declares with layout(location = ...).
namespace attribute {
constexpr unsigned kPosition = 0;
constexpr unsigned kNormal = 1;
constexpr unsigned kUv = 2;
constexpr unsigned kTangent = 3;
constexpr unsigned kColour = 4;
constexpr unsigned kJoints = 5;
constexpr unsigned kWeights = 6;
// Per instance (divisor 1): a mat4 takes four slots from here, the normal matrix's mat3 three.
constexpr unsigned kModel = 7;
constexpr unsigned kNormalMatrix = 11;
}  // namespace attribute

}  // namespace oob
