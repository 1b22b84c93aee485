// Compiles shader files without a window or GL context, with glslangValidator: drawing shaders
// (shaders/*.vert, *.frag) as the GLSL 3.30 core they declare and again as GLSL ES 3.00, compute
// shaders (compute/*.comp) as GLSL 4.30. The content check runs it on every such file.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace oob {

struct ShaderFault {
    int line = 0;  // in the shader file itself; 0 when the fault is not in one line
    std::string message;
    bool toolMissing = false;  // glslangValidator could not be run at all
};

// What the content check keeps of a shader file it passed.
struct CheckedShader {
    std::string path;  // relative to the content root
};

class ShaderCheck {
public:
    // validator: the program to run, looked up in PATH unless it contains a '/'. A run longer than
    // deadline is stopped and its file refused, so a hostile shader cannot hang the check.
    explicit ShaderCheck(std::string validator = "glslangValidator",
                         std::chrono::seconds deadline = std::chrono::seconds(20))
        : _validator(std::move(validator)), _deadline(deadline) {}

    // Nothing when file (named rel inside the content root, e.g. "shaders/lit.frag") compiles in every
    // form it must; else its first fault. Files over 16 MiB are refused unread.
    std::optional<ShaderFault> Check(const std::filesystem::path& file, std::string_view rel) const;

    // The same for source text already read; stage is the file's extension ("vert", "frag" or "comp",
    // which is compute).
    std::optional<ShaderFault> CheckSource(const std::string& source, std::string_view stage) const;

private:
    std::string _validator;
    std::chrono::seconds _deadline;
};

}  // namespace oob
