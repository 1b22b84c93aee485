// The Renderer's mesh passes: the casters into the sun's map, then the opaque draws and the transparent
// ones. Draws of one mesh in one material go out as one instanced call; the frame's uniforms are set once
// per program, a material's when it changes.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <array>
#include <glm/gtc/matrix_access.hpp>
#include <glm/gtc/matrix_inverse.hpp>

#include "platform/render/Frustum.h"
#include "platform/render/Gl.h"
#include "platform/render/Renderer.h"
#include "platform/render/RendererProgram.h"

namespace oob {

namespace {
// The skinning shaders take each bone as the top three rows of its matrix (the last row of an affine
// matrix is always 0 0 0 1): a quarter less to blend per vertex.
void SetBoneRows(int location, std::span<const glm::mat4> bones) {
    std::array<glm::vec4, Renderer::kMaxBones * 3> rows;
    for (std::size_t b = 0; b < bones.size(); ++b)
        for (int r = 0; r < 3; ++r) rows[b * 3 + std::size_t(r)] = glm::row(bones[b], r);
    ShaderProgram::Set(location, std::span<const glm::vec4>(rows.data(), bones.size() * 3));
}

bool Skinned(const MeshDraw& draw) { return !draw.bones.empty() && draw.bones.size() <= Renderer::kMaxBones; }

Bounds LocalBox(const GpuMesh& mesh) { return {mesh.BoundsMin(), mesh.BoundsMax()}; }

// A transparent material with _Underlay 1 lies under everything else and in front of only the sky.
bool Underlay(const MeshDraw& draw) { return draw.material->GetFloat("_Underlay", 0) != 0; }
}  // namespace

void Renderer::ForgetBound() {
    _usedProgram = nullptr;
    _appliedProgram = nullptr;
    _appliedMaterial = nullptr;
}

void Renderer::Use(const Program& program) {
    if (_usedProgram == &program) return;
    program.shader->Use();
    _usedProgram = &program;
}

void Renderer::SetFrameUniforms(const Program& program, const ViewProjection& camera, const Lighting& light) {
    if (program.frame == _frame) return;
    program.frame = _frame;
    program.boneCountSet = -1;
    ShaderProgram::Set(program.view, camera.view);
    ShaderProgram::Set(program.projection, camera.projection);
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
}

void Renderer::SetBones(const Program& program, const MeshDraw& draw) {
    // Uniforms persist per program: an unskinned draw must not reuse the last pose.
    const bool skinned = program.bones >= 0 && Skinned(draw);
    const int count = skinned ? int(draw.bones.size()) : 0;
    if (program.boneCountSet != count) {
        ShaderProgram::Set(program.boneCount, count);
        program.boneCountSet = count;
    }
    if (skinned) SetBoneRows(program.bones, draw.bones);
}

void Renderer::DrawRun(const Program& program, const GpuMesh& mesh, std::size_t firstInstance, std::size_t count) {
    if (program.instanced) {
        mesh.DrawInstances(_instanceVbo, firstInstance, count);
        ++_stats.drawCalls;
    } else {
        // A shader of a material's own that places by uModel: one call per instance.
        for (std::size_t i = firstInstance; i < firstInstance + count; ++i) {
            ShaderProgram::Set(program.model, _instances[i].model);
            ShaderProgram::Set(program.normalMatrix, _instances[i].normalMatrix);
            mesh.Draw();
            ++_stats.drawCalls;
        }
    }
    _stats.triangles += mesh.IndexCount() / 3 * count;
}

void Renderer::DrawGroup(const Group& group, const ViewProjection& camera, const Lighting& light) {
    const Program& program = *group.program;
    Use(program);
    SetFrameUniforms(program, camera, light);
    SetBones(program, *group.draw);
    if (_appliedProgram != &program || _appliedMaterial != group.draw->material) {
        Apply(program, *group.draw->material);
        _appliedProgram = &program;
        _appliedMaterial = group.draw->material;
    }
    DrawRun(program, *group.draw->mesh, group.firstInstance, group.count);
}

void Renderer::Gather(std::vector<Group>& groups, std::span<const Sorted> sorted, const Lighting* byMaterial) {
    groups.clear();
    _groupOf.clear();
    // The sorted order makes each group's first member its nearest, and groups come nearest first.
    for (const Sorted& item : sorted) {
        const MeshDraw& draw = *item.draw;
        std::size_t found = groups.size();
        if (!Skinned(draw))
            for (std::size_t g = 0; g < groups.size(); ++g)
                if (groups[g].draw->mesh == draw.mesh && groups[g].draw->shadowMesh == draw.shadowMesh &&
                    !Skinned(*groups[g].draw) &&
                    (!byMaterial || groups[g].draw->material == draw.material)) {
                    found = g;
                    break;
                }
        if (found == groups.size())
            groups.push_back({&draw, byMaterial ? Find(*draw.material, *byMaterial) : nullptr, 0, 0});
        ++groups[found].count;
        _groupOf.push_back(found);
    }
    // Each group's instances in a run of the buffer, in the sorted order.
    std::size_t next = _instances.size();
    for (Group& group : groups) {
        group.firstInstance = next;
        next += group.count;
        group.count = 0;
    }
    _instances.resize(next);
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        Group& group = groups[_groupOf[i]];
        MeshInstance& instance = _instances[group.firstInstance + group.count++];
        instance.model = sorted[i].draw->model;
        if (byMaterial) instance.normalMatrix = glm::mat3(glm::inverseTranspose(sorted[i].draw->model));
    }
}

void Renderer::UploadInstances() {
    if (_instances.empty()) return;
    const std::size_t turn = _frame % kInstanceBuffers;
    if (!_instanceVbos[turn]) glGenBuffers(1, &_instanceVbos[turn]);
    _instanceVbo = _instanceVbos[turn];
    glBindBuffer(GL_ARRAY_BUFFER, _instanceVbo);
    const std::size_t needed = _instances.size();
    std::size_t& capacity = _instanceCapacities[turn];
    if (needed > capacity) {
        // Doubling: a busier level reallocates a few times, then never again.
        capacity = std::max<std::size_t>({needed, capacity * 2, 256});
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(capacity * sizeof(MeshInstance)), nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(needed * sizeof(MeshInstance)), _instances.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void Renderer::DrawMeshes(std::span<const MeshDraw> draws, const ViewProjection& camera,
                          const Lighting& light, std::span<const QuadBatch> quads, const SkyBehind* sky) {
    ++_frame;
    ForgetBound();
    _instances.clear();
    Lighting lit = light;
    const bool shadowPass = lit.shadow && _shadowMap->Complete();
    if (!shadowPass) lit.shadow.reset();

    // The casters whose box meets the map's volume, in the order given (depth alone: no order to keep).
    _sorted.clear();
    if (shadowPass) {
        const Frustum map(lit.shadow->matrix);
        for (const MeshDraw& draw : draws) {
            if (!draw.castShadow || !draw.mesh || !draw.material || draw.material->Transparent()) continue;
            if (map.Meets(WorldBox(LocalBox(*draw.mesh), draw.model, draw.bones))) _sorted.push_back({0, &draw});
        }
    }
    Gather(_shadowGroups, _sorted, nullptr);

    // What the camera can see: opaque near to far (so that hidden pixels are not shaded), transparent apart.
    const Frustum eye(camera.projection * camera.view);
    _sorted.clear();
    _transparent.clear();
    for (const MeshDraw& draw : draws) {
        if (!draw.mesh || !draw.material) continue;
        if (!eye.Meets(WorldBox(LocalBox(*draw.mesh), draw.model, draw.bones))) continue;
        const glm::vec3 centre = (draw.mesh->BoundsMin() + draw.mesh->BoundsMax()) * 0.5f;
        const float depth = (camera.view * draw.model * glm::vec4(centre, 1)).z;
        if (draw.material->Transparent())
            _transparent.push_back({depth, &draw, nullptr, 0});
        else
            _sorted.push_back({depth, &draw});
    }
    // Nearest first: a software rasteriser then skips the shading of whatever they hide.
    std::stable_sort(_sorted.begin(), _sorted.end(), [](const Sorted& a, const Sorted& b) { return a.depth > b.depth; });
    Gather(_opaqueGroups, _sorted, &lit);
    const std::size_t firstTransparent = _instances.size();
    for (const Transparent& item : _transparent) {
        MeshInstance instance{item.mesh->model, glm::mat3(glm::inverseTranspose(item.mesh->model))};
        _instances.push_back(instance);
    }
    UploadInstances();

    if (shadowPass) DrawShadows(*lit.shadow);
    glActiveTexture(GLenum(GL_TEXTURE0 + kShadowUnit));
    glBindTexture(GL_TEXTURE_2D, _shadowMap->Texture());
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
    for (const Group& group : _opaqueGroups) DrawGroup(group, camera, lit);
    // Underlays (the water under the whole level) blend over the clear colour, which is the sky's
    // horizon, as they would over the sky beneath them, and keep their depth: the sky then shades only
    // what they leave.
    for (std::size_t i = 0; i < _transparent.size(); ++i) {
        if (!Underlay(*_transparent[i].mesh)) continue;
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        DrawGroup({_transparent[i].mesh, Find(*_transparent[i].mesh->material, lit), firstTransparent + i, 1}, camera,
                  lit);
        glDisable(GL_BLEND);
    }
    if (sky && sky->material) {
        DrawSky(*sky->material, sky->inverseViewRotationProjection, true);
        ForgetBound();
        glEnable(GL_CULL_FACE);
    }
    // Each transparent mesh keeps its instance's place while the list is sorted with the quad batches.
    for (std::size_t i = 0; i < _transparent.size(); ++i) _transparent[i].first = firstTransparent + i;
    std::erase_if(_transparent, [](const Transparent& item) { return Underlay(*item.mesh); });
    for (const QuadBatch& batch : quads)
        if (batch.vertices.size() >= 4) _transparent.push_back({batch.depth, nullptr, &batch, 0, batch.vertices.size() / 4});
    if (_transparent.empty()) return;
    // View space looks down -z: the most negative z is the farthest.
    std::stable_sort(_transparent.begin(), _transparent.end(),
                     [](const Transparent& a, const Transparent& b) { return a.depth < b.depth; });
    UploadQuads();
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    for (const Transparent& item : _transparent) {
        if (item.batch) {
            DrawQuads(item, camera);
            ForgetBound();
            continue;
        }
        glEnable(GL_CULL_FACE);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        DrawGroup({item.mesh, Find(*item.mesh->material, lit), item.first, 1}, camera, lit);
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
}

void Renderer::DrawShadows(const ShadowView& view) {
    const Program& program = *Find("shadow");
    GLint target = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
    _shadowMap->BeginDepthPass(std::min(view.texels, kShadowResolution));
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    glCullFace(GL_BACK);
    // Slope-scaled, so that faces the sun grazes do not shadow themselves in stripes.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 4.0f);
    Use(program);
    ShaderProgram::Set(program.shadowMatrix, view.matrix);
    program.boneCountSet = -1;
    for (const Group& group : _shadowGroups) {
        // A solid's faces that look away from the sun lie behind its lit ones: the nearest depth is the
        // same without them, and the rasteriser sets up half the triangles. An open mesh (a plane)
        // needs both faces.
        const GpuMesh& mesh = group.draw->shadowMesh ? *group.draw->shadowMesh : *group.draw->mesh;
        if (mesh.Closed())
            glEnable(GL_CULL_FACE);
        else
            glDisable(GL_CULL_FACE);
        SetBones(program, *group.draw);
        const int before = _stats.drawCalls;
        DrawRun(program, mesh, group.firstInstance, group.count);
        _stats.shadowDraws += _stats.drawCalls - before;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(target));
    glViewport(_viewport.x, _viewport.y, _viewport.width, _viewport.height);
}

}  // namespace oob
