// The surface of an oobleck pool: the pool's first child, whose local unit cube is the fluid box. It
// draws the box as a mesh whose top is a grid of points that the compute kernel "Calculate" moves every
// frame while a contact point exists, and owns the pool's material copy (solid crust, rim). The
// pool calls AddContactPoint, RemoveContactPoint and ColorSolidAnimation; the player reads Top().
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/compute/ComputeBuffer.h"
#include "platform/compute/ComputeKernelFile.h"
#include "platform/content/ComponentNeeds.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Tween.h"
#include "platform/render/Material.h"

namespace oob {

class ComputeProgram;
class MeshHolder;
class MeshRenderer;
class OobleckSimulation;

class FluidSurface : public Component {
public:
    using Component::Component;

    static constexpr glm::vec3 kTop{0, 0.5f, 0};
    static constexpr glm::vec3 kCentre{0, 0, 0};
    static constexpr glm::vec3 kBottom{0, -0.5f, 0};

    glm::vec3 Top() const { return Object().TransformPoint(kTop); }
    glm::vec3 Centre() const { return Object().TransformPoint(kCentre); }
    glm::vec3 Bottom() const { return Object().TransformPoint(kBottom); }

    // Thread groups a dispatch of bufferSize points gets: whole groups only, so points past the last
    // whole group are not computed (none, with a group size that divides the 16 columns).
    static unsigned GroupCount(int bufferSize, unsigned threadGroupSize) {
        return unsigned(bufferSize) / threadGroupSize;
    }

    // Whether the mesh follows the points every frame. On by default; a run that draws nothing turns it
    // off, and the points (what gameplay reads) move the same either way. A mesh left behind is brought
    // up to date on the first frame after it is turned back on.
    static void SetMeshUpdatesEnabled(bool enabled);
    static bool MeshUpdatesEnabled();

    void OnFirstEnabled() override;
    void OnFrame() override;
    void OnDestroyed() override;

    // Start disturbing the surface at point (the pool's contact point object). A point still fading
    // from an earlier contact is cut off by this one and destroyed now, since its fade never ends.
    void AddContactPoint(SceneObject& point);
    // Fade the waves over 3 s, keeping the point where the body left it, then destroy it.
    void RemoveContactPoint();
    // Turns the fluid to its solid crust (SolidColour) and brings it back over duration. A new landing
    // kills the previous fade first, so a pool that has turned liquid never shows an earlier crust.
    void ColorSolidAnimation(float duration);
    // A solid pool's colour: the goo paled most of the way to white, a crust that reads as firm ground,
    // never as a dark hole. Opacity is kept.
    static glm::vec4 SolidColour(glm::vec4 liquid);
    static constexpr float kCrust = 0.8f;

    // This pool's own copy of the renderer's material ("_BaseColor", "_RimColor", "_RimMin").
    oob::Material* Material() const { return _material.get(); }

    // Authored.
    float _waveScaleMax = 1;
    // The program with the kernel "Calculate" (compute/fluid.comp); none authored runs that one.
    std::shared_ptr<ComputeKernelFile> _fluidEffect;
    // Fixed.
    static constexpr int kWidthPoints = 16;
    int _widthPointsCount = kWidthPoints;

    // State, in the order the surface sets it.
    int _kernelIndex = -1;
    unsigned _threadGroupSize = 0;
    float _waveScale = 0;
    glm::ivec2 _pointCount{0, 0};
    std::vector<glm::vec3> _pointsCurrent;
    glm::vec4 _defaultColor{1};
    Ref<SceneObject> _contactPoint;

    int BufferSize() const { return _pointCount.x * _pointCount.y; }
    bool IsDisturbed() const { return bool(_contactPoint); }
    std::uint64_t DispatchCount() const { return _dispatches; }

    template <class F>
    static void Describe(F& f) {
        f.Field("_waveScaleMax", &FluidSurface::_waveScaleMax);
        f.Field("_fluidEffect", &FluidSurface::_fluidEffect);
    }
    static void Needs(ComponentNeeds& n);

private:
    // The kernel and its buffer, made on the first frame that runs the kernel: a drawing run's GL
    // context, and with it the scene's compute device, exists only once the window is open.
    bool EnsureKernel();
    void RunKernel();
    Tween StartWaveTween(float from, float to);

    Ref<MeshHolder> _meshFilter;
    Ref<MeshRenderer> _renderer;
    Ref<OobleckSimulation> _obleck;
    std::shared_ptr<oob::Material> _material;
    std::shared_ptr<oob::Material> _sharedMaterial;  // what the renderer had; given back when destroyed
    ComputeProgram* _program = nullptr;
    std::unique_ptr<ComputeBuffer> _shaderBuffer;
    bool _kernelFailed = false;
    bool _meshStale = false;  // the points moved while mesh updates were off
    // The buffer holds _pointsCurrent as the last dispatch left them, so the next one need not send
    // them again. Whatever else writes the points clears it.
    bool _bufferHoldsPoints = false;
    Tween _colorTween;
    std::uint64_t _dispatches = 0;
};

}  // namespace oob
