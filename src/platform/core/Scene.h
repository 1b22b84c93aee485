// The scene: owns the root objects, runs the frame loop in its fixed order, and holds the
// per-run services (time, input, random, routines, tweens). The app creates one and calls Frame().
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Input.h"
#include "platform/core/Random.h"
#include "platform/core/Routine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Tween.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

namespace oob {

class Scene {
public:
    explicit Scene(std::uint64_t seed = 1);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    SceneObject& CreateObject(std::string name, SceneObject* parent = nullptr);
    std::size_t RootCount() const { return _roots.size(); }
    SceneObject& Root(std::size_t index) const { return *_roots[index]; }
    SceneObject* FindObject(const std::string& name) const;  // depth-first, first match
    // Changes whenever an object or component is added, destroyed or reparented: a walker that keeps
    // what it found (the canvas's rects) walks again only after a change.
    std::uint64_t HierarchyVersion() const { return _hierarchyVersion; }

    // While a build is open, components added wait for their creation step until it closes; then
    // those of this build run in CreationOrder, hierarchy order within one order. Builds nest.
    void BeginBuild();
    void EndBuild();
    class Build {
    public:
        explicit Build(Scene& scene) : _scene(scene) { _scene.BeginBuild(); }
        ~Build() { _scene.EndBuild(); }
        Build(const Build&) = delete;
        Build& operator=(const Build&) = delete;
    private:
        Scene& _scene;
    };

    // One frame of realFrameTime seconds, in the fixed order: input, first-enabled steps, fixed
    // steps, per-frame updates, routines and tweens, end-of-frame destruction.
    void Frame(double realFrameTime);
    // The first-enabled steps that are due; Frame() runs them too.
    void RunFirstEnabled();
    // Application quit: every live component's quit hook, then nothing more runs.
    void Quit();

    // Destroys the object once this many seconds of game time have passed (at the end of that frame).
    void DestroyAfter(SceneObject& object, double gameSeconds);

    // Extra work of the fixed step after the components' and fixed tweens' (the physics world).
    void AddFixedStepSystem(std::function<void()> system) { _fixedSystems.push_back(std::move(system)); }

    // Engine services that hang off a scene (the physics world), one per type, owned by the scene and
    // destroyed after every object, so components may still reach them from their destroyed hooks.
    template <class T>
    T* FindService() const {
        for (const auto& [type, service] : _services) {
            if (type == typeid(T)) return static_cast<T*>(service.get());
        }
        return nullptr;
    }
    template <class T>
    T& AddService(std::unique_ptr<T> service) {
        T& ref = *service;
        _services.emplace_back(typeid(T), std::shared_ptr<void>(std::move(service)));
        return ref;
    }

    Time& GetTime() { return _time; }
    Input& GetInput() { return _input; }
    Random& GetRandom() { return _random; }
    // Draws that change only what is heard (which clip of a pack, its pitch) have a stream of their
    // own, so that adding, removing or muting a sound never changes what the game does.
    Random& GetSoundRandom() { return _soundRandom; }
    Routines& GetRoutines() { return _routines; }
    Tweens& GetTweens() { return _tweens; }
    bool HasQuit() const { return _quit; }
    // How far game time is between the last fixed step and the next one, 0..1: drawing interpolates by it.
    double FixedStepBlend() const { return std::clamp(_fixedAccumulator / Time::kFixedStep, 0.0, 1.0); }

    // Every live component's HashState, in creation order: the state of play in one value.
    std::uint64_t HashState() const;

    // Live components in creation order (for tests and tools).
    std::size_t LiveComponentCount() const;

private:
    friend class SceneObject;
    void Attach(std::unique_ptr<Component>& component);
    void RunCreation(Component& component);
    void QueueFirstEnabled(Component& component);
    void OnActivated(SceneObject& object);
    void DestroyComponent(Component& component);
    // Empties the component's slot in a list (if it is still there); Compact closes the gaps at the
    // flush, in order, and tells each component its new slot.
    void Vacate(std::vector<Component*>& list, std::size_t slot, const Component& component);
    static void Compact(std::vector<Component*>& list, std::size_t Component::*slot);
    void DestroyObject(SceneObject& object);
    void Bury(std::unique_ptr<SceneObject> object);
    void Bury(std::unique_ptr<Component> component);
    std::unique_ptr<SceneObject> Detach(SceneObject& object);
    void FixedStep();
    void FlushDestruction();

    Time _time;
    Input _input;
    Random _random;
    Random _soundRandom;
    Routines _routines;
    Tweens _tweens;
    std::vector<std::unique_ptr<SceneObject>> _roots;
    std::vector<std::vector<Component*>> _builds;  // creation queues of the open builds
    std::vector<Component*> _live;                 // created components in creation order; null or destroyed when gone
    // The same, less those found to have no per-frame (fixed-step) hook of their own, which the loops
    // then no longer visit.
    std::vector<Component*> _frameHooks;
    std::vector<Component*> _fixedHooks;
    bool _holes = false;  // one of the lists above has a null or destroyed slot to sweep out at the flush
    std::vector<Component*> _firstEnabledQueue;
    std::vector<Ref<SceneObject>> _pendingDestroy;
    struct TimedDestroy {
        Ref<SceneObject> object;
        double at;
    };
    std::vector<TimedDestroy> _timedDestroy;
    std::vector<std::unique_ptr<SceneObject>> _graveObjects;
    std::vector<std::unique_ptr<Component>> _graveComponents;
    std::vector<std::function<void()>> _fixedSystems;
    std::vector<std::pair<std::type_index, std::shared_ptr<void>>> _services;
    double _fixedAccumulator = 0;
    std::uint64_t _hierarchyVersion = 0;
    bool _quit = false;
    bool _tearingDown = false;
};

}  // namespace oob
