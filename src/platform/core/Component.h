// Base of every behaviour: owned by a SceneObject, called by the Scene's frame loop through the
// lifecycle hooks below. Gameplay components derive from it and override what they need.
#pragma once

#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

#include <cstddef>
#include <cstdint>
#include <glm/vec3.hpp>

namespace oob {

class SceneObject;
class Scene;
struct Time;
class Input;
class Random;
class StateHash;

// A contact handed to OnCollisionBegin after the physics step, as seen from the receiving side.
struct Contact {
    Component* other = nullptr;      // the other side's collider component
    Component* otherBody = nullptr;  // the other side's rigid body, null for a static collider
    glm::vec3 point{0};              // the first contact point, world space, midway between the surfaces
    glm::vec3 normal{0};             // world space, pointing from the other side towards the receiver
    glm::vec3 relativeVelocity{0};   // the receiver's velocity minus the other's, at the point
};

class Component : public Lifetime {
public:
    explicit Component(SceneObject& object) : _object(&object) {}
    ~Component() override = default;

    SceneObject& Object() const { return *_object; }
    Scene& GetScene() const;
    Time& GetTime() const;
    Input& GetInput() const;
    Random& GetRandom() const;

    // Per-frame and fixed-step hooks run only while enabled; the other hooks do not care.
    bool IsEnabled() const { return _enabled; }
    void SetEnabled(bool enabled) {
        if (enabled != _enabled) NoteSwitch();
        _enabled = enabled;
    }
    // Counts changes of any component's enabled flag and of any object's activity, so that a walk over
    // many of them (the physics world's, each step) can tell that nothing changed since it last looked.
    static std::uint64_t Switches() { return _switches; }
    static void NoteSwitch() { ++_switches; }

    // Lower runs earlier among the creation steps of one build; the data initializer uses it.
    virtual int CreationOrder() const { return 0; }

    virtual void OnCreated() {}
    virtual void OnFirstEnabled() {}
    // A component without its own per-frame or fixed-step hook reaches these once; the frame loop passes
    // over it from then on, since most components have neither. Overrides do not call them.
    virtual void OnFrame() { _noFrameHook = true; }
    virtual void OnFixedStep() { _noFixedStepHook = true; }
    virtual void OnTriggerEnter(Component& /*otherCollider*/) {}
    virtual void OnTriggerExit(Component& /*otherCollider*/) {}
    virtual void OnCollisionBegin(const Contact& /*contact*/) { _noCollisionHook = true; }
    // Whether a collision with `other` (on the body `otherBody`, null when static) could change anything
    // here. The physics leaves out touches between two bodies that code moves or that stand still when
    // neither side hears them. A component without its own OnCollisionBegin hears until its first
    // collision shows it has none; an override that acts on some contacts only says which here.
    virtual bool HearsCollisionWith(const Component& /*other*/, const Component* /*otherBody*/) const {
        return !_noCollisionHook;
    }
    virtual void OnDestroyed() {}
    virtual void OnQuit() {}
    // Feeds what of this component's state decides how play goes on (a body's motion, a pool's timer),
    // exact bits only: the replay's step hash folds every live component's in creation order. Only
    // what play reads belongs here; looks (particles, tweens of colour) stay out.
    virtual void HashState(StateHash& /*hash*/) const {}

    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    template <typename T> T* GetComponent() const;
    template <typename T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T> T* GetComponentInParent() const;

    bool HasRunCreation() const { return _created; }
    bool HasRunFirstEnabled() const { return _firstEnabledDone; }

private:
    friend class Scene;
    friend class SceneObject;
    SceneObject* _object;
    bool _enabled = true;
    static inline std::uint64_t _switches = 0;
    bool _created = false;
    bool _firstEnabledQueued = false;
    bool _firstEnabledDone = false;
    bool _destroyed = false;
    bool _noFrameHook = false;
    bool _noFixedStepHook = false;
    bool _noCollisionHook = false;
    bool _inBuild = false;  // waits in an open build's creation queue
    bool _startedRoutines = false;
    // Its slots in the scene's lists (live, per-frame, fixed-step, first-enabled queue), so that it
    // leaves them in O(1); a slot is checked before use, since the lists are compacted.
    std::size_t _liveSlot = 0, _frameSlot = 0, _fixedSlot = 0, _queueSlot = 0;
};

}  // namespace oob
