#include "platform/render/Renderer.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <glm/gtc/matrix_access.hpp>
#include <glm/gtc/matrix_inverse.hpp>
#include <iterator>
#include <map>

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
    auto found = values.find(name);
    return found == values.end() ? glm::vec4(0) : found->second;
}

}  // namespace

namespace {
// The texture unit the shadow map stays bound to; materials' own textures count up from 0.
constexpr int kShadowUnit = 7;

// The skinning shaders take each bone as the top three rows of its matrix (the last row of an affine
// matrix is always 0 0 0 1): a quarter less to blend per vertex.
void SetBoneRows(int location, std::span<const glm::mat4> bones) {
    std::array<glm::vec4, Renderer::kMaxBones * 3> rows;
    for (std::size_t b = 0; b < bones.size(); ++b)
        for (int r = 0; r < 3; ++r) rows[b * 3 + std::size_t(r)] = glm::row(bones[b], r);
    ShaderProgram::Set(location, std::span<const glm::vec4>(rows.data(), bones.size() * 3));
}
}  // namespace

std::vector<std::string> Renderer::BuiltInShaders() { return {"lit", "fluid", "unlit", "sky", "shadow"}; }

std::unique_ptr<Renderer> Renderer::Create(const std::string& shaderDir, std::string* error) {
    std::unique_ptr<Renderer> renderer(new Renderer());
    renderer->_shaderDir = shaderDir;
    for (const std::string& name : BuiltInShaders())
        if (!renderer->LoadShader(name, error)) return nullptr;

    const std::uint8_t white[4] = {255, 255, 255, 255};
    renderer->_white = Texture::FromRgba(1, 1, white, {.linear = false});
    renderer->_uiWhite = Texture::CoverageMask(1, 1);
    renderer->_uiWhite->SetCoverage(0, 0, 1, 1, white);
    // Made even when no frame casts a shadow: a shadow sampler must always have a depth texture behind it.
    renderer->_shadowMap = std::make_unique<ShadowMap>(kShadowResolution);
    if (!renderer->_shadowMap->Complete()) Log::Write("render: the shadow map's framebuffer is incomplete; no shadows");

    glGenVertexArrays(1, &renderer->_emptyVao);
    glGenVertexArrays(1, &renderer->_uiVao);
    glBindVertexArray(renderer->_uiVao);
    glGenBuffers(1, &renderer->_uiVbo);
    glBindBuffer(GL_ARRAY_BUFFER, renderer->_uiVbo);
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

Renderer::~Renderer() {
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

bool Renderer::LoadProgram(const std::string& key, const std::string& name, unsigned kept, std::string* error) {
    const std::string base = _shaderDir + "/" + name;
    unsigned terms = 0;
    for (const char* stage : {".vert", ".frag"}) {
        std::ifstream file(base + stage, std::ios::binary);
        terms |= ShaderVariant::TermsIn(std::string(std::istreambuf_iterator<char>(file), {}));
    }
    auto shader = ShaderProgram::FromFiles(base + ".vert", base + ".frag", error,
                                           ShaderVariant::Defines(kept, terms));
    if (!shader) return false;
    auto program = std::make_unique<Program>();
    program->name = name;
    program->terms = terms;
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
    if (program->shadowMap >= 0) {
        shader->Use();
        ShaderProgram::Set(program->shadowMap, kShadowUnit);
    }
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
        full->forms[kept] = full;
        return full;
    }
    full->forms[kept] = _programs.at(key).get();
    return full->forms[kept];
}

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
    glActiveTexture(GL_TEXTURE0);
}

void Renderer::BeginFrame(Viewport viewport, glm::vec4 clearColour) {
    _viewport = viewport;
    _stats = {};
    _uiVertices.clear();
    _uiTexture = nullptr;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(viewport.x, viewport.y, viewport.width, viewport.height);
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
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_FALSE);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    program->shader->Use();
    ShaderProgram::Set(program->skyInverse, inverseViewRotationProjection);
    Apply(*program, sky);
    glBindVertexArray(_emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);  // one triangle covers the screen (the vertex shader makes it)
    glDepthMask(GL_TRUE);
    ++_stats.drawCalls;
    ++_stats.triangles;
}

void Renderer::DrawOne(const Program& program, const MeshDraw& draw, const ViewProjection& camera,
                       const Lighting& light) {
    program.shader->Use();
    ShaderProgram::Set(program.model, draw.model);
    ShaderProgram::Set(program.view, camera.view);
    ShaderProgram::Set(program.projection, camera.projection);
    ShaderProgram::Set(program.normalMatrix, glm::mat3(glm::inverseTranspose(draw.model)));
    ShaderProgram::Set(program.cameraPosition, glm::vec3(glm::inverse(camera.view)[3]));
    ShaderProgram::Set(program.lightDirection, -glm::normalize(light.direction));
    ShaderProgram::Set(program.lightColour, light.colour * light.intensity);
    ShaderProgram::Set(program.ambientColour, light.ambient);
    ShaderProgram::Set(program.fogColour, light.fogColour);
    ShaderProgram::Set(program.fogDensity, light.fogDensity);
    ShaderProgram::Set(program.time, light.time);
    const bool shadowed = light.shadow && light.shadowStrength > 0;
    ShaderProgram::Set(program.shadowStrength, shadowed ? light.shadowStrength : 0.f);
    if (shadowed) {
        // The map's clip space to its texture: the corner the depth pass drew, less the last texel,
        // whose filtering would reach past it.
        const float used = float(light.shadow->texels) / float(kShadowResolution);
        const glm::mat4 toTexture{glm::vec4(used / 2, 0, 0, 0), glm::vec4(0, used / 2, 0, 0), glm::vec4(0, 0, 0.5f, 0),
                                  glm::vec4(used / 2, used / 2, 0.5f, 1)};
        ShaderProgram::Set(program.shadowMatrix, toTexture * light.shadow->matrix);
        ShaderProgram::Set(program.shadowLimit, float(light.shadow->texels - 1) / float(kShadowResolution));
    }
    // Set on every draw: uniforms persist per program, and an unskinned draw must not reuse a pose.
    const bool skinned = program.bones >= 0 && !draw.bones.empty() && draw.bones.size() <= kMaxBones;
    ShaderProgram::Set(program.boneCount, skinned ? int(draw.bones.size()) : 0);
    if (skinned) SetBoneRows(program.bones, draw.bones);
    Apply(program, *draw.material);
    draw.mesh->Draw();
    ++_stats.drawCalls;
    _stats.triangles += draw.mesh->IndexCount() / 3;
}

void Renderer::DrawMeshes(std::span<const MeshDraw> draws, const ViewProjection& camera,
                          const Lighting& light, std::span<const QuadBatch> quads, const SkyBehind* sky) {
    // A transparent mesh, or a quad batch with the index of its first quad.
    struct Transparent {
        float depth;
        const MeshDraw* mesh;
        const QuadBatch* batch;
        std::size_t firstQuad;
    };
    std::vector<Transparent> transparent;
    Lighting lit = light;
    if (lit.shadow && !DrawShadows(draws, *lit.shadow)) lit.shadow.reset();
    glActiveTexture(GLenum(GL_TEXTURE0 + kShadowUnit));
    glBindTexture(GL_TEXTURE_2D, _shadowMap->Texture());
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
    _opaque.clear();
    for (const MeshDraw& draw : draws) {
        if (!draw.mesh || !draw.material) continue;
        glm::vec3 centre = (draw.mesh->BoundsMin() + draw.mesh->BoundsMax()) * 0.5f;
        float depth = (camera.view * draw.model * glm::vec4(centre, 1)).z;
        if (draw.material->Transparent()) {
            transparent.push_back({depth, &draw, nullptr, 0});
            continue;
        }
        _opaque.push_back({depth, &draw});
    }
    // Nearest first: a software rasteriser then skips the shading of whatever they hide.
    std::stable_sort(_opaque.begin(), _opaque.end(),
                     [](const OpaqueDraw& a, const OpaqueDraw& b) { return a.depth > b.depth; });
    for (const OpaqueDraw& item : _opaque) DrawOne(*Find(*item.draw->material, lit), *item.draw, camera, lit);
    if (sky && sky->material) {
        DrawSky(*sky->material, sky->inverseViewRotationProjection, true);
        glEnable(GL_CULL_FACE);
    }
    std::size_t quadsSoFar = 0;
    for (const QuadBatch& batch : quads) {
        if (batch.vertices.size() < 4) continue;
        transparent.push_back({batch.depth, nullptr, &batch, quadsSoFar});
        quadsSoFar += batch.vertices.size() / 4;
    }
    if (transparent.empty()) return;
    if (quadsSoFar > 0) UploadQuads(quads);
    // View space looks down -z: the most negative z is the farthest.
    std::stable_sort(transparent.begin(), transparent.end(),
                     [](const Transparent& a, const Transparent& b) { return a.depth < b.depth; });
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    for (const Transparent& item : transparent) {
        if (item.batch) {
            DrawQuads(*item.batch, item.firstQuad, camera);
            continue;
        }
        glEnable(GL_CULL_FACE);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        DrawOne(*Find(*item.mesh->material, lit), *item.mesh, camera, lit);
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
}

bool Renderer::DrawShadows(std::span<const MeshDraw> draws, const ShadowView& view) {
    if (!_shadowMap->Complete()) return false;
    const Program* program = Find("shadow");
    GLint target = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
    _shadowMap->BeginDepthPass(std::min(view.texels, kShadowResolution));
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    // Both faces: thin casters (a barrier's stripe, a coin) are open on one side.
    glDisable(GL_CULL_FACE);
    // Slope-scaled, so that faces the sun grazes do not shadow themselves in stripes.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 4.0f);
    program->shader->Use();
    ShaderProgram::Set(program->shadowMatrix, view.matrix);
    for (const MeshDraw& draw : draws) {
        if (!draw.castShadow || !draw.mesh || !draw.material || draw.material->Transparent()) continue;
        ShaderProgram::Set(program->model, draw.model);
        const bool skinned = program->bones >= 0 && !draw.bones.empty() && draw.bones.size() <= kMaxBones;
        ShaderProgram::Set(program->boneCount, skinned ? int(draw.bones.size()) : 0);
        if (skinned) SetBoneRows(program->bones, draw.bones);
        draw.mesh->Draw();
        ++_stats.drawCalls;
        ++_stats.shadowDraws;
        _stats.triangles += draw.mesh->IndexCount() / 3;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(target));
    glViewport(_viewport.x, _viewport.y, _viewport.width, _viewport.height);
    return true;
}

}  // namespace oob
