/*
 * Drives a tree of objects and their components through creation, per-frame work and destruction.
 * A new component runs its creation step at once, when the open build closes, or when its object
 * is activated; that step enters it in the live, frame, fixed and first-enabled lists. Frame walks
 * those lists by index while hooks may add or destroy components, so removal only nulls a slot and
 * new entries go to the end. Destroyed objects and components move to grave lists, and
 * FlushDestruction compacts the lists and frees the graves once the frame's loops are done.
 */
#include "platform/core/Scene.h"

#include "platform/core/StateHash.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace oob {

Scene& Component::GetScene() const { return _object->GetScene(); }
Time& Component::GetTime() const { return GetScene().GetTime(); }
Input& Component::GetInput() const { return GetScene().GetInput(); }
Random& Component::GetRandom() const { return GetScene().GetRandom(); }

RoutineHandle Component::StartRoutine(Routine routine) {
    if (_destroyed) return 0;
    // Lets DestroyComponent skip the walk over the routines for components that never started one.
    _startedRoutines = true;
    return GetScene().GetRoutines().Start(this, std::move(routine));
}
void Component::StopRoutine(RoutineHandle handle) { GetScene().GetRoutines().Stop(handle); }
void Component::StopAllRoutines() { GetScene().GetRoutines().StopAll(this); }

// The complemented seed gives sound its own stream while still deriving it from the one scene
// seed.
Scene::Scene(std::uint64_t seed) : _random(seed), _soundRandom(~seed), _routines(_time) {}

Scene::~Scene() {
    _tearingDown = true;
    // Roots last-first so that later objects, which may refer to earlier ones, go first.
    while (!_roots.empty()) DestroyObject(*_roots.back());
    _tweens.Clear();
    // The graves are emptied before the services go, so destructors of components and objects
    // still run while services exist.
    _graveComponents.clear();
    _graveObjects.clear();
    // Last added first: a later service may lean on an earlier one.
    while (!_services.empty()) _services.pop_back();
}

SceneObject& Scene::CreateObject(std::string name, SceneObject* parent) {
    auto object = std::make_unique<SceneObject>(*this, std::move(name));
    SceneObject& ref = *object;
    ++_hierarchyVersion;
    if (parent) {
        ref._parent = parent;
        parent->_children.push_back(std::move(object));
    } else {
        _roots.push_back(std::move(object));
    }
    return ref;
}

SceneObject* Scene::FindObject(const std::string& name) const {
    std::vector<SceneObject*> stack;
    // Pushed in reverse because the stack pops from the back: with roots A (children B, C) and D,
    // the visit order is A, B, C, D.
    for (auto it = _roots.rbegin(); it != _roots.rend(); ++it) stack.push_back(it->get());
    while (!stack.empty()) {
        SceneObject* object = stack.back();
        stack.pop_back();
        if (object->Name() == name) return object;
        for (std::size_t i = object->ChildCount(); i-- > 0;) stack.push_back(&object->Child(i));
    }
    return nullptr;
}

void Scene::BeginBuild() { _builds.emplace_back(); }

void Scene::EndBuild() {
    assert(!_builds.empty());
    std::vector<Component*> queue = std::move(_builds.back());
    // Popped before any creation step runs, so components those steps add are not put in this
    // queue: they go to the enclosing build, or are created at once if there is none.
    _builds.pop_back();
    // Cleared for the whole queue first, because OnActivated skips components still marked as in a
    // build, and a creation step may activate another object of this one.
    for (Component* component : queue) component->_inBuild = false;
    std::stable_sort(queue.begin(), queue.end(),
                     [](const Component* a, const Component* b) { return a->CreationOrder() < b->CreationOrder(); });
    // A creation step may destroy objects of this build, so check each one as it comes.
    std::vector<Ref<Component>> refs(queue.begin(), queue.end());
    for (auto& ref : refs) {
        Component* component = ref.Get();
        // An earlier step may already have created this component by activating its object. One
        // whose object is inactive stays uncreated until OnActivated reaches it.
        if (component && !component->_created && component->Object().ActiveInHierarchy()) RunCreation(*component);
    }
}

// Ownership is not taken here; only the creation step is run or queued. On an inactive object with
// no build open, nothing happens until activation.
void Scene::Attach(std::unique_ptr<Component>& component) {
    Component& c = *component;
    if (!_builds.empty()) {
        c._inBuild = true;
        _builds.back().push_back(&c);
    } else if (c.Object().ActiveInHierarchy()) {
        RunCreation(c);
    }
}

void Scene::RunCreation(Component& component) {
    // Set before the hook, so that activation from inside OnCreated cannot run creation a second
    // time. The slots are likewise recorded first, so the component can be destroyed from its own
    // hook and still be found in the lists.
    component._created = true;
    component._liveSlot = _live.size();
    _live.push_back(&component);
    component._frameSlot = _frameHooks.size();
    _frameHooks.push_back(&component);
    component._fixedSlot = _fixedHooks.size();
    _fixedHooks.push_back(&component);
    // Queued before the hook runs, so objects it builds come after it: parent first.
    QueueFirstEnabled(component);
    component.OnCreated();
}

void Scene::QueueFirstEnabled(Component& component) {
    // Together the two flags make the first-enabled step run once, however often the object is
    // switched on and off.
    if (component._firstEnabledQueued || component._firstEnabledDone) return;
    component._firstEnabledQueued = true;
    component._queueSlot = _firstEnabledQueue.size();
    _firstEnabledQueue.push_back(&component);
}

void Scene::OnActivated(SceneObject& object) {
    // Components that never ran their creation step (inactive when built) run it now, parent first.
    if (!object._active || object._destroyed) return;
    // A hook below may destroy this object. Its memory lasts until the flush, but the Ref reads
    // empty at once, which ends the walk.
    Ref<SceneObject> keep(&object);
    // Walked by index because a creation step may add components and reallocate the vector; the
    // children below are walked the same way.
    for (std::size_t i = 0; i < object._components.size(); ++i) {
        Component& component = *object._components[i];
        if (component._destroyed) continue;
        if (component._inBuild) continue;
        if (!component._created) {
            RunCreation(component);
        } else if (!component._firstEnabledDone) {
            QueueFirstEnabled(component);
        }
        if (!keep) return;
    }
    for (std::size_t i = 0; i < object._children.size(); ++i) OnActivated(*object._children[i]);
}

void Scene::RunFirstEnabled() {
    // Components created during a first-enabled step get theirs in the same pass.
    while (!_firstEnabledQueue.empty()) {
        // Taken out whole, so components queued by these hooks land in a fresh list that the outer
        // loop picks up next. The Refs turn entries destroyed meanwhile into null.
        std::vector<Component*> queue = std::move(_firstEnabledQueue);
        _firstEnabledQueue.clear();
        std::vector<Ref<Component>> refs(queue.begin(), queue.end());
        for (auto& ref : refs) {
            Component* component = ref.Get();
            if (!component) continue;
            component->_firstEnabledQueued = false;
            // An object switched off waits; its activation queues it again.
            if (!component->Object().ActiveInHierarchy()) continue;
            component->_firstEnabledDone = true;
            component->OnFirstEnabled();
        }
    }
}

void Scene::Frame(double realFrameTime) {
    if (_quit) return;
    // A stall longer than kMaxFrameTime counts as that maximum, for the real clock as well as the
    // game clock.
    const double real = std::clamp(realFrameTime, 0.0, Time::kMaxFrameTime);
    _time.realDeltaTime = real;
    _time.deltaTime = real * _time.timeScale;
    _time.realTime += real;
    _time.gameTime += _time.deltaTime;
    ++_time.frameCount;

    _input.BeginFrame();
    RunFirstEnabled();

    _fixedAccumulator += _time.deltaTime;
    if (_time.timeScale > 0) {
        int steps = 0;
        // With a step of 0.02, for example, 0.05 accumulated runs two steps and carries 0.01 over.
        // The tolerance accepts a sum that rounding left just short, so the remainder can dip
        // slightly below zero.
        while (_fixedAccumulator + 1e-9 >= Time::kFixedStep && steps < Time::kMaxFixedStepsPerFrame) {
            FixedStep();
            _fixedAccumulator -= Time::kFixedStep;
            ++steps;
        }
        // Past the cap the lost time is dropped rather than piling up into later frames.
        if (_fixedAccumulator >= Time::kFixedStep) _fixedAccumulator = std::fmod(_fixedAccumulator, Time::kFixedStep);
    }

    // The count is fixed up front, so components created by these hooks are first visited next
    // frame. Slots do not shift meanwhile, as compaction waits for the flush.
    const std::size_t count = _frameHooks.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* component = _frameHooks[i];
        if (component && !component->_destroyed && component->_firstEnabledDone && component->_enabled && component->Object().ActiveInHierarchy()) {
            component->OnFrame();
            // The component may be gone now; its slot says so.
            if (_frameHooks[i] && component->_noFrameHook) {
                // Dropped from this list only; the component stays in the live list and keeps its
                // fixed-step slot.
                _frameHooks[i] = nullptr;
                _holes = true;
            }
        }
    }

    _routines.Step();
    _tweens.Advance(TimeMode::Game, static_cast<float>(_time.deltaTime));
    _tweens.Advance(TimeMode::Real, static_cast<float>(_time.realDeltaTime));
    // Must come last: it moves list slots and frees memory that the loops above may still refer
    // to.
    FlushDestruction();
}

void Scene::FixedStep() {
    _time.inFixedStep = true;
    const double frameDelta = _time.deltaTime;
    // Hooks read deltaTime as the fixed step during this call. The frame's own value is put back
    // afterwards because the remaining steps and the game tweens need it. gameTime is not advanced
    // here, since Frame has already added the whole frame.
    _time.deltaTime = Time::kFixedStep;
    const std::size_t count = _fixedHooks.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* component = _fixedHooks[i];
        if (component && !component->_destroyed && component->_firstEnabledDone && component->_enabled && component->Object().ActiveInHierarchy()) {
            component->OnFixedStep();
            if (_fixedHooks[i] && component->_noFixedStepHook) {
                _fixedHooks[i] = nullptr;
                _holes = true;
            }
        }
    }
    _tweens.Advance(TimeMode::Fixed, static_cast<float>(Time::kFixedStep));
    // A system must not add another one from here, as growing the vector would invalidate this
    // iteration.
    for (auto& system : _fixedSystems) system();
    _time.deltaTime = frameDelta;
    _time.inFixedStep = false;
}

void Scene::Quit() {
    if (_quit) return;
    const std::size_t count = _live.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (Component* component = _live[i]; component && !component->_destroyed) component->OnQuit();
    }
    // Set after the hooks, so HasQuit still reads false inside them. Nothing is destroyed here;
    // that is left to the destructor.
    _quit = true;
}

void Scene::DestroyComponent(Component& component) {
    if (component._destroyed) return;
    // Marked first, so a hook that destroys its own component again returns at once. References to
    // it still resolve during OnDestroyed, because the lifetime ends only after the hook.
    component._destroyed = true;
    ++_hierarchyVersion;
    if (component._created) component.OnDestroyed();
    // Most components never start one; the rest stop theirs in a walk over every routine.
    if (component._startedRoutines) _routines.StopAll(&component);
    component.EndLifetime();
    Vacate(_live, component._liveSlot, component);
    Vacate(_frameHooks, component._frameSlot, component);
    Vacate(_fixedHooks, component._fixedSlot, component);
    Vacate(_firstEnabledQueue, component._queueSlot, component);
    // Open build queues hold raw pointers that EndBuild dereferences, so the component has to
    // leave them now.
    if (component._inBuild) {
        for (auto& queue : _builds) std::erase(queue, &component);
    }
    // Objects are torn down last component first: look from the back.
    auto& owned = component.Object()._components;
    auto it = std::find_if(owned.rbegin(), owned.rend(), [&](const auto& c) { return c.get() == &component; });
    if (it != owned.rend()) {
        Bury(std::move(*it));
        // A reverse iterator's base() is one past its element, hence the next(): for the last of
        // three components, it.base() is the end while next(it).base() is index 2.
        owned.erase(std::next(it).base());
    }
}

void Scene::Vacate(std::vector<Component*>& list, std::size_t slot, const Component& component) {
    // The slot may be stale or never assigned, for instance once RunFirstEnabled has taken the
    // queue away, so the entry is compared before it is cleared.
    if (slot < list.size() && list[slot] == &component) {
        list[slot] = nullptr;
        _holes = true;
    }
}

void Scene::Compact(std::vector<Component*>& list, std::size_t Component::*slot) {
    std::erase(list, nullptr);
    // [A, null, C] becomes [A, C], and C's slot changes from 2 to 1. No loop may be walking the
    // list by index at this point.
    for (std::size_t i = 0; i < list.size(); ++i) list[i]->*slot = i;
}

void Scene::DestroyObject(SceneObject& object) {
    if (object._destroyed) return;
    object._destroyed = true;
    ++_hierarchyVersion;
    // Children first, last child first, so every destroyed hook still sees its parent.
    while (!object._children.empty()) DestroyObject(*object._children.back());
    for (std::size_t i = object._components.size(); i-- > 0;) {
        // The bound is checked again because a destroyed hook may remove further components of
        // this object and shorten the list.
        if (i < object._components.size()) DestroyComponent(*object._components[i]);
    }
    object.EndLifetime();
    Bury(Detach(object));
}

// Takes the object out of its parent's children or the roots and hands ownership to the caller,
// who must keep the result: dropping it frees the object immediately.
std::unique_ptr<SceneObject> Scene::Detach(SceneObject& object) {
    // Teardown goes last child first: look from the back.
    auto& siblings = object._parent ? object._parent->_children : _roots;
    auto it = std::find_if(siblings.rbegin(), siblings.rend(), [&](const auto& o) { return o.get() == &object; });
    assert(it != siblings.rend());
    std::unique_ptr<SceneObject> owned = std::move(*it);
    siblings.erase(std::next(it).base());
    ++_hierarchyVersion;
    object._parent = nullptr;
    object.Moved();
    object.ActivityChanged();
    return owned;
}

// Memory stays valid until the end of the frame: a hook may destroy the object it runs on.
void Scene::Bury(std::unique_ptr<SceneObject> object) { _graveObjects.push_back(std::move(object)); }
void Scene::Bury(std::unique_ptr<Component> component) { _graveComponents.push_back(std::move(component)); }

void Scene::DestroyAfter(SceneObject& object, double gameSeconds) {
    // Held as a Ref, so an object destroyed earlier simply drops out at a later flush. The time is
    // game time, so a time scale of 0 holds the countdown.
    _timedDestroy.push_back({Ref<SceneObject>(&object), _time.gameTime + gameSeconds});
}

void Scene::FlushDestruction() {
    std::erase_if(_timedDestroy, [this](const TimedDestroy& timed) {
        if (!timed.object) return true;
        if (_time.gameTime + 1e-9 < timed.at) return false;
        // Due objects are only collected here; destroying them inside erase_if would let their
        // hooks call DestroyAfter and change the vector being filtered.
        _pendingDestroy.push_back(timed.object);
        return true;
    });
    // Repeated because destroyed hooks may queue more objects, which then go in this same flush.
    while (!_pendingDestroy.empty()) {
        auto pending = std::move(_pendingDestroy);
        _pendingDestroy.clear();
        for (auto& ref : pending) {
            if (SceneObject* object = ref.Get()) DestroyObject(*object);
        }
    }
    if (_holes) {
        Compact(_live, &Component::_liveSlot);
        Compact(_frameHooks, &Component::_frameSlot);
        Compact(_fixedHooks, &Component::_fixedSlot);
        Compact(_firstEnabledQueue, &Component::_queueSlot);
        _holes = false;
    }
    // Components are freed before objects, so a component's destructor runs while its buried
    // object still exists.
    _graveComponents.clear();
    _graveObjects.clear();
}

std::uint64_t Scene::HashState() const {
    StateHash hash;
    // Inactive and disabled components count too, but those whose creation step has not run are
    // not in this list.
    for (const Component* component : _live) {
        if (component && !component->_destroyed) component->HashState(hash);
    }
    return hash.Value();
}

std::size_t Scene::LiveComponentCount() const {
    // Nulled slots remain until the flush, so the size of the list would count too many in
    // mid-frame.
    return static_cast<std::size_t>(
        std::count_if(_live.begin(), _live.end(), [](auto* c) { return c && !c->_destroyed; }));
}

}  // namespace oob
