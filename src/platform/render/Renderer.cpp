/*
 * Builds the renderer's shader programs and shared GL objects, then starts each frame and paints
 * its sky. Programs live in one map: a plain shader name holds the form compiled with all terms,
 * and a name with a "#" suffix holds a reduced form compiled on first demand. A draw asks Find for
 * its program, makes it current, sets the frame's uniforms and lets Apply copy the material's
 * properties in. Create has to succeed before anything else is called, because later lookups rely
 * on the built-in programs and the white texture being there.
 */
#include "platform/render/Renderer.h"

#include <algorithm>
#include <array>
#include <glm/gtc/matrix_access.hpp>
#include <glm/gtc/matrix_inverse.hpp>
#include <iterator>
#include <map>

#include "platform/content/JsonFile.h"
#include "platform/core/InputFile.h"
#include "platform/core/Log.h"
#include "platform/render/Gl.h"
#include "platform/render/RendererProgram.h"
#include "platform/render/ShaderVariant.h"

namespace oob {

namespace {

// Uniforms persist per program, so a property one material sets would leak into the next draw
// unless every bound property is set each time: these are the values when a material is silent.
glm::vec4 Fallback(const std::string& name) {
    static const std::map<std::string, glm::vec4, std::less<>> values = {
        {"_BaseColor", glm::vec4(1)}, {"_Color", glm::vec4(1)},
        {"_TopColor", glm::vec4(1)},  {"_Opacity", glm::vec4(1)},
        {"_RimMin", glm::vec4(0.5f)}, {"_RimMax", glm::vec4(1)},
        {"_RimColor", glm::vec4(1)},  {"_RimIntensity", glm::vec4(1)},
        {"_Exponent", glm::vec4(1)},  {"_BaseMap_ST", glm::vec4(1, 1, 0, 0)},
    };
    // Names missing from the table fall back to zero in all four components; a float property
    // takes only x, so an unset _Exponent is 1 and an unlisted float is 0.
    auto found = values.find(name);
    return found == values.end() ? glm::vec4(0) : found->second;
}

}  // namespace

// "lit" and "sky" have to stay in this list: Find falls back to the first and DrawSky looks up the
// second, neither checking that it was loaded.
std::vector<std::string> Renderer::BuiltInShaders() { return {"lit", "fluid", "unlit", "sky", "shadow"}; }

// An early return destroys the half-built renderer; its destructor copes because GL names not yet
// generated are still 0.
std::unique_ptr<Renderer> Renderer::Create(const std::string& shaderDir, std::string* error) {
    std::unique_ptr<Renderer> renderer(new Renderer());
    renderer->_shaderDir = shaderDir;
    for (const std::string& name : BuiltInShaders())
        if (!renderer->LoadShader(name, error)) return nullptr;

    const std::uint8_t white[4] = {255, 255, 255, 255};
    // Apply binds this for a sampler the material leaves unset, so a shader that multiplies by the
    // sample keeps its colour unchanged.
    renderer->_white = Texture::FromRgba(1, 1, white, {.linear = false});
    // 2 x 2, not 1 x 1: a texture of one level compiles a UI shader variant of its own.
    renderer->_uiWhite = Texture::CoverageMask(2, 2);
    renderer->_uiWhite->SetCoverage(0, 0, 2, 2, white);
    // Made even when no frame casts a shadow: a shadow sampler must always have a depth texture behind it.
    renderer->_shadowMap = std::make_unique<ShadowMap>(kShadowResolution);
    // An incomplete map is only logged, and creation still succeeds.
    if (!renderer->_shadowMap->Complete()) Log::Write("render: the shadow map's framebuffer is incomplete; no shadows");

    // Has no attributes: a core profile still wants a vertex array bound for the sky's triangle,
    // which has no vertex data.
    glGenVertexArrays(1, &renderer->_emptyVao);
    glGenVertexArrays(1, &renderer->_uiVao);
    glBindVertexArray(renderer->_uiVao);
    glGenBuffers(1, &renderer->_uiVbo);
    // Must be bound before the pointer calls below, since each glVertexAttribPointer records the
    // buffer bound at that moment.
    glBindBuffer(GL_ARRAY_BUFFER, renderer->_uiVbo);
    // Eight floats make 32 bytes: position at byte 0, uv at 8, colour at 16.
    const GLsizei stride = sizeof(UiVertex);
    glEnableVertexAttribArray(attribute::kPosition);
    glVertexAttribPointer(attribute::kPosition, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(attribute::kUv);
    glVertexAttribPointer(attribute::kUv, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(UiVertex, u)));
    glEnableVertexAttribArray(attribute::kColour);
    glVertexAttribPointer(attribute::kColour, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(UiVertex, r)));
    glBindVertexArray(0);
    return renderer;
}

// Needs the context current, also for the members released after this body. Buffers made only on
// demand may still be 0, hence the tests.
Renderer::~Renderer() {
    for (unsigned buffer : _instanceVbos)
        if (buffer) glDeleteBuffers(1, &buffer);
    if (_quadEbo) glDeleteBuffers(1, &_quadEbo);
    if (_quadVbo) glDeleteBuffers(1, &_quadVbo);
    if (_quadVao) glDeleteVertexArrays(1, &_quadVao);
    if (_uiVbo) glDeleteBuffers(1, &_uiVbo);
    if (_uiVao) glDeleteVertexArrays(1, &_uiVao);
    if (_emptyVao) glDeleteVertexArrays(1, &_emptyVao);
}

bool Renderer::LoadShader(const std::string& name, std::string* error) {
    return LoadProgram(name, name, ShaderVariant::kAll, error);
}

// Compiles the named shader with the kept terms and stores it under key; nothing is stored on
// failure. Storing under a key already in use destroys the Program there, so pointers to it must
// not outlive the call.
bool Renderer::LoadProgram(const std::string& key, const std::string& name, unsigned kept, std::string* error) {
    const std::string base = _shaderDir + "/" + name;
    unsigned terms = 0;
    for (const char* stage : {".vert", ".frag"}) {
        // A file that cannot be read is reported by the compile below.
        std::string unread;
        // The two stages' terms are joined, so a term used by only one of them still counts for
        // the program.
        if (const auto source = ReadInputFile(base + stage, unread, {kMaxContentFileBytes}))
            terms |= ShaderVariant::TermsIn(*source);
    }
    auto shader = ShaderProgram::FromFiles(base + ".vert", base + ".frag", error,
                                           ShaderVariant::Defines(kept, terms));
    if (!shader) return false;
    auto program = std::make_unique<Program>();
    program->name = name;
    program->terms = terms;
    // Masked so that Find can compare it with its own masked set: kept 0b011 with terms 0b110
    // leaves 0b010.
    program->kept = kept & terms;
    program->model = shader->Location("uModel");
    program->view = shader->Location("uView");
    program->projection = shader->Location("uProjection");
    program->normalMatrix = shader->Location("uNormalMatrix");
    program->cameraPosition = shader->Location("uCameraPosition");
    program->lightDirection = shader->Location("uLightDirection");
    program->lightColour = shader->Location("uLightColor");
    program->ambientColour = shader->Location("uAmbientColor");
    program->bones = shader->Location("uBones[0]");
    program->boneCount = shader->Location("uBoneCount");
    program->fogColour = shader->Location("uFogColor");
    program->fogDensity = shader->Location("uFogDensity");
    program->skyInverse = shader->Location("uSkyInverse");
    program->shadowMatrix = shader->Location("uShadowMatrix");
    program->shadowStrength = shader->Location("uShadowStrength");
    program->shadowMap = shader->Location("uShadowMap");
    program->shadowLimit = shader->Location("uShadowLimit");
    program->time = shader->Location("uTime");
    // glGetAttribLocation gives -1 when the linked program has no active aModel.
    program->instanced = glGetAttribLocation(shader->Id(), "aModel") >= 0;
    // Set once here because uniforms persist per program. Apply hands out units from 0 upwards, so
    // a material's samplers must not reach kShadowUnit.
    if (program->shadowMap >= 0) {
        shader->Use();
        ShaderProgram::Set(program->shadowMap, kShadowUnit);
    }
    // The leading underscore marks a material property; other uniforms are set by the renderer
    // through the locations above.
    for (const ShaderProgram::Uniform& uniform : shader->Uniforms())
        if (uniform.name.starts_with('_'))
            program->bindings.push_back(
                {uniform.name, uniform.type, uniform.location, Fallback(uniform.name)});
    program->shader = std::move(shader);
    _programs[key] = std::move(program);
    return true;
}

const Renderer::Program* Renderer::Find(const std::string& shader) {
    auto found = _programs.find(shader);
    if (found != _programs.end()) return found->second.get();
    // Content names a shader we do not have: say so once, draw it lit rather than not at all.
    if (_reportedMissing.insert(shader).second)
        Log::Format("render: unknown shader '{}', drawing lit", shader);
    return _programs.at("lit").get();
}

// Drops terms the shader lacks before comparing, so materials differing only in those share one
// form. If the draw wants 0b101 and the shader has 0b100, kept is 0b100, which is the full form
// itself.
const Renderer::Program* Renderer::Find(const Material& material, const Lighting& light) {
    const Program* full = Find(material.Shader());
    const bool shadowed = light.shadow && light.shadowStrength > 0;
    const unsigned kept = ShaderVariant::For(material, shadowed, light.fogDensity > 0) & full->terms;
    if (kept == full->kept) return full;
    if (const Program* form = full->forms[kept]) return form;
    const std::string key = full->name + "#" + std::to_string(kept);
    std::string error;
    if (!LoadProgram(key, full->name, kept, &error)) {
        // The full form drew before, so this is unlikely; drawing everything is still right.
        Log::Format("render: {}; drawing with every term", error);
        // Remembered as the answer for this set, so the failed compile is not retried and logged
        // at every draw.
        full->forms[kept] = full;
        return full;
    }
    // A borrowed pointer: _programs owns the form, and growth of the map does not move it.
    full->forms[kept] = _programs.at(key).get();
    return full->forms[kept];
}

// The program must already be in use, as uniforms go to the current one. Samplers take units in
// binding order: two textures get 0 and 1.
void Renderer::Apply(const Program& program, const Material& material) {
    int unit = 0;
    for (const Program::Binding& binding : program.bindings) {
        switch (binding.type) {
            case GL_FLOAT_VEC4:
                ShaderProgram::Set(binding.location, material.GetColor(binding.name, binding.fallback));
                break;
            case GL_FLOAT_VEC3:
                ShaderProgram::Set(binding.location,
                                   glm::vec3(material.GetColor(binding.name, binding.fallback)));
                break;
            case GL_FLOAT:
                ShaderProgram::Set(binding.location, material.GetFloat(binding.name, binding.fallback.x));
                break;
            case GL_SAMPLER_2D: {
                const Texture* texture = material.FindTexture(binding.name);
                glActiveTexture(GLenum(GL_TEXTURE0 + unit));
                glBindTexture(GL_TEXTURE_2D, texture ? texture->Id() : _white->Id());
                ShaderProgram::Set(binding.location, unit);
                ++unit;
                break;
            }
            default:
                break;
        }
    }
    // Later code that binds a texture without choosing a unit then lands on unit 0.
    glActiveTexture(GL_TEXTURE0);
}

void Renderer::BeginFrame(Viewport viewport, glm::vec4 clearColour) {
    _viewport = viewport;
    _stats = {};
    _uiVertices.clear();
    _uiTexture = nullptr;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(viewport.x, viewport.y, viewport.width, viewport.height);
    // glClear obeys the depth mask; with writes left off by an earlier pass, the old depth would
    // survive.
    glDepthMask(GL_TRUE);
    glClearColor(clearColour.x, clearColour.y, clearColour.z, clearColour.w);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Meshes have no colour attribute; the unlit shader then reads this constant.
    glVertexAttrib4f(attribute::kColour, 1, 1, 1, 1);
}

void Renderer::DrawSky(const Material& sky, const glm::mat4& inverseViewRotationProjection, bool behindDrawn) {
    const Program* program = Find("sky");
    if (behindDrawn) {
        glEnable(GL_DEPTH_TEST);
        // Cleared depth equals the far plane, where the sky lies, so GL_LESS would reject it
        // everywhere.
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_FALSE);
    } else {
        // With the test off GL writes no depth either, so meshes drawn later still cover the sky.
        glDisable(GL_DEPTH_TEST);
    }
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    // Changes the current program without updating _usedProgram, so code that trusts that field
    // must reset it after a sky.
    program->shader->Use();
    ShaderProgram::Set(program->skyInverse, inverseViewRotationProjection);
    Apply(*program, sky);
    glBindVertexArray(_emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);  // one triangle covers the screen (the vertex shader makes it)
    glDepthMask(GL_TRUE);
    ++_stats.drawCalls;
    ++_stats.triangles;
}

}  // namespace oob
