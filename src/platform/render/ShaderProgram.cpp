/*
 * Builds a linked GL program from two shader texts and records its active uniforms for lookup by
 * name. FromFiles reads both files, inserts the defines and passes the texts to FromSources, which
 * compiles, links and then lists the uniforms. Any failure deletes the GL objects made so far and
 * returns null, with the reason in *error if the caller gave one. Afterwards the order is Use,
 * then Set with locations from Location, because Set writes to whichever program is current.
 */
#include "platform/render/ShaderProgram.h"

#include <filesystem>
#include <fstream>
#include <glm/gtc/type_ptr.hpp>
#include <sstream>

#include "platform/content/JsonFile.h"
#include "platform/core/InputFile.h"
#include "platform/render/Gl.h"

namespace oob {

namespace {

bool ReadFile(const std::string& path, std::string& text, std::string* error) {
    std::string reason;
    std::optional<std::string> read = ReadInputFile(path, reason, {kMaxContentFileBytes});
    if (!read) {
        if (error) *error = reason;
        return false;
    }
    text = std::move(*read);
    return true;
}

// GL's log length includes the terminating zero, so the string is sized for it and the loop then
// trims it, along with trailing newlines. A length of 0 gives an empty string.
std::string ShaderLog(GLuint shader) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::string log(size_t(length > 0 ? length : 0), '\0');
    if (length > 0) glGetShaderInfoLog(shader, length, nullptr, log.data());
    while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) log.pop_back();
    return log;
}

std::string ProgramLog(GLuint program) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::string log(size_t(length > 0 ? length : 0), '\0');
    if (length > 0) glGetProgramInfoLog(program, length, nullptr, log.data());
    while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) log.pop_back();
    return log;
}

// WebGL 2 compiles GLSL ES 3.00. The shaders keep to what it shares with GLSL 3.30 (the shader check
// holds them to both), so only their #version line differs.
std::string ForThisContext(const std::string& source) {
#ifdef __EMSCRIPTEN__
    constexpr std::string_view desktop = "#version 330 core";
    // Matches only at the very first character; a source that starts with anything else, even a
    // comment, is returned unchanged.
    if (source.starts_with(desktop)) return "#version 300 es" + source.substr(desktop.size());
#endif
    return source;
}

// Returns 0 on failure, which GL never uses as a shader's name; otherwise the caller owns the
// shader and must delete it.
GLuint Compile(GLenum stage, const std::string& given, const std::string& name, std::string* error) {
    const std::string source = ForThisContext(given);
    GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    // With an explicit length GL does not look for a terminating zero.
    GLint length = GLint(source.size());
    glShaderSource(shader, 1, &text, &length);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        if (error) *error = name + ": compile error:\n" + ShaderLog(shader);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// After the first line (#version must come first), then #line so that the next line is line 2 again.
std::string WithDefines(const std::string& source, std::string_view defines) {
    if (defines.empty()) return source;
    const std::size_t end = source.find('\n');
    if (end == std::string::npos) return source + "\n" + std::string(defines);
    return source.substr(0, end + 1) + std::string(defines) + "#line 2\n" + source.substr(end + 1);
}

}  // namespace

std::unique_ptr<ShaderProgram> ShaderProgram::FromFiles(const std::string& vertexPath,
                                                        const std::string& fragmentPath, std::string* error,
                                                        std::string_view defines) {
    std::string vertexSource, fragmentSource;
    // The second file is not read if the first fails, so *error describes the vertex file when
    // both are unreadable.
    if (!ReadFile(vertexPath, vertexSource, error) || !ReadFile(fragmentPath, fragmentSource, error))
        return nullptr;
    return FromSources(WithDefines(vertexSource, defines), vertexPath, WithDefines(fragmentSource, defines),
                       fragmentPath, error);
}

std::unique_ptr<ShaderProgram> ShaderProgram::FromSources(const std::string& vertexSource,
                                                          const std::string& vertexName,
                                                          const std::string& fragmentSource,
                                                          const std::string& fragmentName,
                                                          std::string* error) {
    GLuint vertex = Compile(GL_VERTEX_SHADER, vertexSource, vertexName, error);
    if (!vertex) return nullptr;
    GLuint fragment = Compile(GL_FRAGMENT_SHADER, fragmentSource, fragmentName, error);
    if (!fragment) {
        glDeleteShader(vertex);
        return nullptr;
    }
    GLuint id = glCreateProgram();
    glAttachShader(id, vertex);
    glAttachShader(id, fragment);
    glLinkProgram(id);
    // Deleting an attached shader only marks it: GL keeps it until the program is deleted. Doing
    // it here, before the link result is known, means neither outcome has to clean the shaders up.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(id, GL_LINK_STATUS, &ok);
    if (!ok) {
        if (error) *error = vertexName + " + " + fragmentName + ": link error:\n" + ProgramLog(id);
        glDeleteProgram(id);
        return nullptr;
    }

    // The constructor is private, so make_unique cannot call it. Once _id is set, the destructor
    // owns the GL program.
    std::unique_ptr<ShaderProgram> program(new ShaderProgram());
    program->_id = id;
    GLint count = 0, maxLength = 0;
    glGetProgramiv(id, GL_ACTIVE_UNIFORMS, &count);
    glGetProgramiv(id, GL_ACTIVE_UNIFORM_MAX_LENGTH, &maxLength);
    // The maximum length includes the terminating zero, while the length returned for each name
    // does not. With no uniforms the buffer still holds one char.
    std::vector<char> nameBuffer(size_t(maxLength > 0 ? maxLength : 1));
    for (GLint i = 0; i < count; ++i) {
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(id, GLuint(i), GLsizei(nameBuffer.size()), &length, &size, &type,
                           nameBuffer.data());
        // GL lists an array as a single uniform whose name ends in "[0]", and that full name
        // becomes the key.
        std::string name(nameBuffer.data(), size_t(length));
        GLint location = glGetUniformLocation(id, name.c_str());
        if (location < 0) continue;  // members of uniform blocks
        program->_locations[name] = location;
        program->_uniforms.push_back({name, type, location});
    }
    return program;
}

ShaderProgram::~ShaderProgram() {
    if (_id) glDeleteProgram(_id);
}

void ShaderProgram::Use() const { glUseProgram(_id); }

int ShaderProgram::Location(std::string_view name) const {
    // Builds a string for each lookup. The program is never linked again, so a location can be
    // fetched once and kept.
    auto found = _locations.find(std::string(name));
    return found == _locations.end() ? -1 : found->second;
}

void ShaderProgram::Set(int location, float value) { glUniform1f(location, value); }
void ShaderProgram::Set(int location, int value) { glUniform1i(location, value); }
void ShaderProgram::Set(int location, const glm::vec3& value) {
    glUniform3fv(location, 1, glm::value_ptr(value));
}
void ShaderProgram::Set(int location, const glm::vec4& value) {
    glUniform4fv(location, 1, glm::value_ptr(value));
}
void ShaderProgram::Set(int location, const glm::mat3& value) {
    // GL_FALSE means no transposing: glm stores matrices by column, as GL expects.
    glUniformMatrix3fv(location, 1, GL_FALSE, glm::value_ptr(value));
}
void ShaderProgram::Set(int location, const glm::mat4& value) {
    glUniformMatrix4fv(location, 1, GL_FALSE, glm::value_ptr(value));
}
void ShaderProgram::Set(int location, std::span<const glm::mat4> values) {
    // An empty span has no values[0] to point at, so nothing is sent and the uniform keeps its
    // earlier value.
    if (!values.empty())
        glUniformMatrix4fv(location, GLsizei(values.size()), GL_FALSE, glm::value_ptr(values[0]));
}
void ShaderProgram::Set(int location, std::span<const glm::vec4> values) {
    if (!values.empty()) glUniform4fv(location, GLsizei(values.size()), glm::value_ptr(values[0]));
}

}  // namespace oob
