/*
 * Moves the surface points of one pool with a compute kernel and shows them as a mesh. While a
 * contact point exists, each frame dispatches the kernel, reads the points back into
 * _pointsCurrent and then rewrites the mesh from them. Adding or removing a contact only swaps the
 * point and tweens _waveScale, which the next dispatch picks up. The crust colour fades
 * separately, on a material copy that belongs to this pool.
 */
#include "oobleck/FluidSurface.h"

#include <glm/common.hpp>

#include "oobleck/FluidSurfaceMesh.h"
#include "oobleck/OobleckSimulation.h"
#include "platform/compute/ComputeDevice.h"
#include "platform/content/Content.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/render/MeshHolder.h"
#include "platform/render/MeshRenderer.h"

namespace oob {

namespace {
bool gMeshUpdates = true;
}

void FluidSurface::SetMeshUpdatesEnabled(bool enabled) { gMeshUpdates = enabled; }
bool FluidSurface::MeshUpdatesEnabled() { return gMeshUpdates; }

void FluidSurface::Needs(ComponentNeeds& n) {
    n.OnObject<MeshHolder>();
    n.OnObject<MeshRenderer>();
    n.InParents<OobleckSimulation>();
}

void FluidSurface::OnFirstEnabled() {
    _obleck = GetComponentInParent<OobleckSimulation>();
    _meshFilter = GetComponent<MeshHolder>();
    _renderer = GetComponent<MeshRenderer>();
    // Content always gives the object both (Needs); a bare one built in code still simulates its points,
    // draws nothing and keeps a material of its own for the pool to colour.

    if (_renderer) _sharedMaterial = _renderer->SharedMaterial();
    // A copy, so that colouring this pool leaves others with the same shared material alone.
    _material = std::make_shared<oob::Material>(_sharedMaterial ? *_sharedMaterial : oob::Material("fluid"));
    _material->SetName("Fluid Cube");
    if (_renderer) _renderer->SetSharedMaterial(_material);
    // Read once, before any crust is applied: read at a landing, it could be a half-faded crust
    // and would then pass for the liquid colour.
    _defaultColor = _material->GetColor("_BaseColor");

    // Without a parent the scale counts as 1, which gives 16 columns and 1 / (1 / 16) + 1 = 17
    // rows.
    const glm::vec3 poolScale = Object().Parent() ? Object().Parent()->LocalScale() : glm::vec3(1);
    _pointCount = {_widthPointsCount, FluidSurfaceMesh::RowCount(poolScale, _widthPointsCount)};
    _pointsCurrent = FluidSurfaceMesh::StartPoints(_pointCount.x, _pointCount.y);
    _bufferHoldsPoints = false;

    // A still pool shows the flat box every pool of its grid shares; it takes a mesh of its own when its
    // points first move.
    if (_meshFilter) _meshFilter->SetSharedMesh(FluidSurfaceMesh::Flat(_pointCount.x, _pointCount.y));
}

// The buffer is made last, so once it exists the program, kernel index and group size are set too.
// A failure is remembered as well, so it is logged once and not on every frame.
bool FluidSurface::EnsureKernel() {
    if (_shaderBuffer) return true;
    if (_kernelFailed) return false;
    Scene& scene = GetScene();
    ComputeDevice* device = scene.FindService<ComputeDevice>();
    if (!device && Content::HasCurrent()) {
        // A scene the app did not set up (tests, tools): the C++ twins need no context.
        device = &scene.AddService(std::make_unique<ComputeDevice>(
            ComputeBackend::Cpu, (Content::Current().Root() / "compute").string()));
    }
    if (!device) {
        Log::Format("FluidSurface {}: no compute device and no content to make one from", Object().Name());
        _kernelFailed = true;
        return false;
    }
    std::string error;
    _program = device->LoadProgram(_fluidEffect ? _fluidEffect->program : "fluid", &error);
    // A negative index covers both a program that did not load and one without the kernel; the
    // message below tells them apart.
    _kernelIndex = _program ? _program->FindKernel("Calculate") : -1;
    if (_kernelIndex < 0) {
        Log::Format("FluidSurface {}: {}", Object().Name(), _program ? "no kernel \"Calculate\"" : error);
        _kernelFailed = true;
        return false;
    }
    _threadGroupSize = _program->ThreadGroupSize(_kernelIndex).x;
    _shaderBuffer = device->CreateBuffer(std::size_t(BufferSize()));
    return true;
}

void FluidSurface::OnFrame() {
    if (_contactPoint)
        RunKernel();
    else if (!_meshStale)
        return;
    if (!_meshFilter) return;
    // Points that move while updates are off leave the mesh stale, so the first frame with updates
    // on gets past the test above even when no contact is left.
    _meshStale = !gMeshUpdates;
    if (_meshStale) return;
    // Taken before the switch to an own mesh: the first time, setting the custom mesh is itself
    // the change, and only later edits in place have to be marked. The flat mesh is copied because
    // other still pools may be showing it.
    const bool own = _meshFilter->CustomMesh() != nullptr;
    if (!own) {
        _meshFilter->SetCustomMesh(*FluidSurfaceMesh::Flat(_pointCount.x, _pointCount.y));  // one change
        _meshFilter->SetSharedMesh(nullptr);
    }
    FluidSurfaceMesh::Update(*_meshFilter->EditCustomMesh(), _pointsCurrent, _pointCount.x, _pointCount.y);
    if (own) _meshFilter->MarkCustomMeshChanged();
}

void FluidSurface::RunKernel() {
    if (!EnsureKernel()) return;
    const glm::vec3 contact = _contactPoint->WorldPosition();
    const SceneObject* pool = Object().Parent();
    if (!_bufferHoldsPoints) _shaderBuffer->SetData(_pointsCurrent);
    _program->SetBuffer(_kernelIndex, "Verticles", *_shaderBuffer);
    _program->SetInt("RowCount", _pointCount.y);
    _program->SetVector("ContactPoint", glm::vec4(Object().InverseTransformPoint(contact), 0));
    _program->SetVector("Scale", glm::vec4(pool ? pool->LocalScale() : glm::vec3(1), 0));
    _program->SetFloat("DeltaTime", float(GetTime().deltaTime));
    // A solid pool sends 0 but leaves _waveScale alone, so its tween runs on and the current value
    // counts again once the pool is liquid.
    _program->SetFloat("WaveScale", _obleck && _obleck->IsSolid() ? 0.0f : _waveScale);
    // A world-space height, positive while the contact is below this object's origin; ContactPoint
    // above is in the surface's local space, as the points are.
    _program->SetFloat("DeltaHeight", Object().WorldPosition().y - contact.y);
    if (_program->Dispatch(_kernelIndex, GroupCount(BufferSize(), _threadGroupSize))) ++_dispatches;
    _shaderBuffer->GetData(_pointsCurrent);
    _bufferHoldsPoints = true;
}

// Both callers first kill the tweens that target this, so two wave tweens never write _waveScale
// at the same time.
Tween FluidSurface::StartWaveTween(float from, float to) {
    return GetScene()
        .GetTweens()
        .Value<float>(this, from, to, 3.0f, [this](const float& v) { _waveScale = v; })
        .SetEase(Ease::OutElastic)
        .SetTarget(this);
}

void FluidSurface::AddContactPoint(SceneObject& point) {
    // Only a point handed over by RemoveContactPoint is ours; one the pool still holds is the pool's.
    if (_contactPoint && _contactPoint.Get() != &point && _contactPoint->Parent() == &Object())
        _contactPoint->Destroy();
    _contactPoint = &point;
    GetScene().GetTweens().KillTarget(this);
    StartWaveTween(0, _waveScaleMax);
}

void FluidSurface::RemoveContactPoint() {
    GetScene().GetTweens().KillTarget(this);
    if (!_contactPoint) return;
    // The point leaves the body and stays with the surface. This parent is also how
    // AddContactPoint recognises a fading point that it may destroy.
    _contactPoint->SetParent(&Object(), true);
    // The kernel keeps running through the fade; a new contact kills the tween, and this with it.
    StartWaveTween(_waveScale, 0).OnComplete([this] {
        if (_contactPoint) _contactPoint->Destroy();
        _contactPoint = nullptr;
    });
}

// Each colour channel goes 0.8 of the way to 1: 0.5 becomes 0.5 * 0.2 + 0.8 = 0.9.
glm::vec4 FluidSurface::SolidColour(glm::vec4 liquid) {
    return {glm::mix(glm::vec3(liquid), glm::vec3(1), kCrust), liquid.w};
}

void FluidSurface::ColorSolidAnimation(float duration) {
    _colorTween.Kill();
    const glm::vec4 solid = SolidColour(_defaultColor);
    _material->SetColor("_BaseColor", solid);
    std::weak_ptr<oob::Material> material = _material;
    // The target is the material, not this, so the KillTarget(this) of a contact change does not
    // stop the colour fade. With InCubic the crust holds at first: halfway through, only 0.5 cubed
    // = 0.125 of the way back is done.
    _colorTween = GetScene()
                      .GetTweens()
                      .Value<glm::vec4>(this, solid, _defaultColor, duration,
                                        [material](const glm::vec4& c) {
                                            if (auto m = material.lock()) m->SetColor("_BaseColor", c);
                                        })
                      .SetEase(Ease::InCubic)
                      .SetTarget(_material.get());
}

// The renderer and mesh holder can outlive this component, so they get the shared material back
// and let go of both meshes.
void FluidSurface::OnDestroyed() {
    _colorTween.Kill();
    if (_renderer) _renderer->SetSharedMaterial(_sharedMaterial);
    _material.reset();
    if (_meshFilter) {
        _meshFilter->ClearCustomMesh();
        _meshFilter->SetSharedMesh(nullptr);
    }
    _shaderBuffer.reset();
}

}  // namespace oob
