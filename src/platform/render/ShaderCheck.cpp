/*
 * Decides whether a shader passes by compiling its text with an external validator in each GLSL
 * version it must support. Check reads the file and takes the stage from its extension;
 * CheckSource tests the #version line, then rewrites that line for each dialect and hands the text
 * to shader_validator::Run. FirstError turns a failing report into a line and a message. The first
 * fault ends the check, and nullopt means that each dialect compiled.
 */
#include "platform/render/ShaderCheck.h"


#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <vector>

#include "platform/content/JsonFile.h"
#include "platform/core/InputFile.h"
#include "platform/render/ShaderValidator.h"

namespace oob {

namespace fs = std::filesystem;

namespace {

// One form to compile a shader in: versionLine replaces the file's own #version line, and name is
// what the fault messages call it.
struct Dialect {
    const char* versionLine;
    const char* name;
};

constexpr Dialect kDrawing[] = {{"#version 330 core", "GLSL 3.30"}, {"#version 300 es", "GLSL ES 3.00"}};
constexpr Dialect kCompute[] = {{"#version 430", "GLSL 4.30"}};

// Splits on whitespace, so spacing and a trailing carriage return do not matter when #version
// lines are compared.
std::vector<std::string> Words(std::string_view line) {
    std::vector<std::string> words;
    std::istringstream in{std::string(line)};
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// The first "ERROR: 0:12: message" of the validator's report; line offset maps back to the file.
ShaderFault FirstError(const std::string& report, const char* dialect, int status) {
    std::istringstream in(report);
    std::string firstText;
    for (std::string line; std::getline(in, line);) {
        int string = 0, number = 0, consumed = 0;
        // sscanf does not count %n in its result and stores it only if the text before it matched,
        // so consumed > 0 proves that the second colon was there too. "ERROR: 0:12: bad" gives
        // number 12, consumed 13 and the message "bad".
        if (std::sscanf(line.c_str(), "ERROR: %d:%d: %n", &string, &number, &consumed) == 2 && consumed > 0) {
            std::string message = line.substr(static_cast<std::size_t>(consumed));
            while (!message.empty() && (message.back() == ' ' || message.back() == '\r')) message.pop_back();
            return {number, std::string("does not compile as ") + dialect + ": " + message};
        }
        // Kept in case no line of the report carries a position; 7 is the length of "ERROR: ".
        if (firstText.empty() && line.rfind("ERROR: ", 0) == 0) firstText = line.substr(7);
    }
    if (firstText.empty()) firstText = "glslangValidator exited with status " + std::to_string(status);
    return {0, std::string("does not compile as ") + dialect + ": " + firstText};
}

}  // namespace

std::optional<ShaderFault> ShaderCheck::Check(const fs::path& file, std::string_view rel) const {
    std::string reason;
    const std::optional<std::string> source = ReadBoundedFile(file, reason, {kMaxContentFileBytes});
    if (!source) return ShaderFault{0, reason};
    const std::string extension = fs::path(rel).extension().string();
    // The stage comes from rel, not from file: "shaders/lit.frag" gives ".frag", then "frag"
    // without its dot. A name with no extension gives an empty stage, which CheckSource refuses.
    return CheckSource(*source, extension.empty() ? "" : extension.substr(1));
}

std::optional<ShaderFault> ShaderCheck::CheckSource(const std::string& source, std::string_view stage) const {
    if (stage != "vert" && stage != "frag" && stage != "comp")
        return ShaderFault{0, "a shader file ends in .vert, .frag or .comp"};
    const bool compute = stage == "comp";
    // The renderer compiles the file as it stands, so its own #version line must be the desktop form;
    // the other forms are checked by swapping that one line, which keeps every line number.
    const std::vector<std::string> expected = compute ? std::vector<std::string>{"#version", "430"}
                                                      : std::vector<std::string>{"#version", "330", "core"};
    std::vector<std::string> lines;
    {
        std::istringstream in(source);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
    }
    // lines.size() stands for "no #version line found"; an empty source ends up there as well.
    std::size_t versionAt = lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto words = Words(lines[i]);
        if (!words.empty() && words[0] == "#version") {
            versionAt = i;
            break;
        }
    }
    const std::string wanted = compute ? "#version 430" : "#version 330 core";
    if (versionAt == lines.size())
        return ShaderFault{
            1, "a " + std::string(compute ? "compute" : "drawing") + " shader begins with " + wanted};
    auto declared = Words(lines[versionAt]);
    // "#version 430 core" is accepted as the same thing as "#version 430", since core is the
    // default profile.
    if (compute && declared.size() == 3 && declared[2] == "core") declared.pop_back();
    if (declared != expected)
        return ShaderFault{static_cast<int>(versionAt) + 1,
                           "expected " + wanted +
                               (compute ? ""
                                        : " (drawing shaders are also checked as "
                                          "GLSL ES 3.00)") +
                               ", got " + lines[versionAt]};

    const auto dialects = compute ? std::vector<Dialect>(std::begin(kCompute), std::end(kCompute))
                                  : std::vector<Dialect>(std::begin(kDrawing), std::end(kDrawing));
    for (const Dialect& dialect : dialects) {
        std::string text;
        text.reserve(source.size() + 16);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            text += i == versionAt ? std::string(dialect.versionLine) : lines[i];
            text += '\n';
        }
        const shader_validator::Output out = shader_validator::Run(_validator, _deadline, text, stage);
        // Tested before ran, which is false for a missing program too; only this fault sets
        // toolMissing, so the caller can tell a missing tool from a bad shader.
        if (out.missing)
            return ShaderFault{0,
                               _validator +
                                   " was not found, so shaders cannot be checked (it comes with the "
                                   "Debian package glslang-tools)",
                               true};
        if (!out.ran)
            return ShaderFault{
                0, "cannot check as " + std::string(dialect.name) + " with " + _validator + ": " + out.text};
        if (out.status != 0) return FirstError(out.text, dialect.name, out.status);
    }
    return std::nullopt;
}

}  // namespace oob
