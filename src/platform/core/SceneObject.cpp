/*
 * Keeps placement and activity as lazily filled caches: a setter marks the object and its
 * descendants stale, and the next read recomputes from the parent chain down. Reparenting,
 * attaching and destroying go through the owning scene, which holds the roots, the destruction
 * queue and the hierarchy version. Const reads fill mutable caches, so reading from two threads at
 * once needs outside locking.
 */
#include "platform/core/SceneObject.h"

#include "platform/core/Scene.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/matrix_decompose.hpp>

#include <algorithm>
#include <cassert>

namespace oob {

SceneObject::SceneObject(Scene& scene, std::string name) : _scene(&scene), _name(std::move(name)) {}
SceneObject::~SceneObject() = default;

bool SceneObject::ChainActive() const {
    if (_activityStale) {
        // An inactive object answers false without asking its parent, so it may be fresh below a
        // stale one. That stays right, because no change above can turn it on.
        _chainActive = _active && (!_parent || _parent->ChainActive());
        _activityStale = false;
    }
    return _chainActive;
}

void SceneObject::Moved() {
    // Stops only when both are stale. Matrix and rotation are refreshed separately, so with one
    // still fresh a descendant may hold a fresh copy too.
    if (_worldStale && _rotationStale) return;
    _worldStale = _rotationStale = true;
    for (const auto& child : _children) child->Moved();
}

void SceneObject::ActivityChanged() {
    Component::NoteSwitch();
    if (_activityStale) return;
    _activityStale = true;
    for (const auto& child : _children) child->ActivityChanged();
}

void SceneObject::SetActive(bool active) {
    if (_active == active) return;
    _active = active;
    ActivityChanged();
    // Under an inactive ancestor the flag is merely stored; the scene is told only when the whole
    // chain is active.
    if (active && ActiveInHierarchy()) _scene->OnActivated(*this);
}

SceneObject* SceneObject::FindChild(const std::string& name) const {
    for (const auto& child : _children) {
        if (child->_name == name) return child.get();
    }
    return nullptr;
}

bool SceneObject::IsDescendantOf(const SceneObject& other) const {
    for (const SceneObject* object = _parent; object; object = object->_parent) {
        if (object == &other) return true;
    }
    return false;
}

void SceneObject::SetParent(SceneObject* parent, bool keepWorld) {
    if (parent == _parent || parent == this) return;
    // A parent from its own subtree would form a loop, and the recursive walks up the chain would
    // not end. Callers must rule this out, as NDEBUG builds drop the check.
    assert(!parent || !parent->IsDescendantOf(*this));
    // Both are read while the old parent is still set; later they would describe the new place.
    const glm::mat4 world = WorldMatrix();
    const bool wasActive = ActiveInHierarchy();
    std::unique_ptr<SceneObject> self = _scene->Detach(*this);
    _parent = parent;
    Moved();
    ActivityChanged();
    if (parent) {
        parent->_children.push_back(std::move(self));
    } else {
        _scene->_roots.push_back(std::move(self));
    }
    if (keepWorld) {
        // With the parent at x = 3 and the object at world x = 5, both unrotated and unscaled, the
        // local x becomes 2. Skew and perspective are dropped, as an object stores only position,
        // rotation and scale.
        const glm::mat4 local = parent ? glm::inverse(parent->WorldMatrix()) * world : world;
        glm::vec3 skew;
        glm::vec4 perspective;
        glm::decompose(local, _scale, _rotation, _position, skew, perspective);
        Moved();
    }
    if (!wasActive && ActiveInHierarchy()) _scene->OnActivated(*this);
}

glm::mat4 SceneObject::LocalMatrix() const {
    glm::mat4 m = glm::translate(glm::mat4(1), _position);
    m *= glm::mat4_cast(_rotation);
    return glm::scale(m, _scale);
}

glm::mat4 SceneObject::WorldMatrix() const {
    if (_worldStale) {
        _world = _parent ? _parent->WorldMatrix() * LocalMatrix() : LocalMatrix();
        _worldStale = false;
    }
    return _world;
}

glm::vec3 SceneObject::WorldPosition() const {
    return _parent ? _parent->TransformPoint(_position) : _position;
}

void SceneObject::SetWorldPosition(glm::vec3 position) {
    _position = _parent ? _parent->InverseTransformPoint(position) : position;
    Moved();
}

glm::quat SceneObject::WorldRotation() const {
    if (_rotationStale) {
        _worldRotation = _parent ? _parent->WorldRotation() * _rotation : _rotation;
        _rotationStale = false;
    }
    return _worldRotation;
}

void SceneObject::SetWorldRotation(glm::quat rotation) {
    _rotation = _parent ? glm::inverse(_parent->WorldRotation()) * rotation : rotation;
    Moved();
}

// Multiplies per axis and ignores rotation between levels, so it matches the real world scale only
// when rotations don't mix unequal axes.
glm::vec3 SceneObject::LossyScale() const { return _parent ? _parent->LossyScale() * _scale : _scale; }

glm::vec3 SceneObject::TransformPoint(glm::vec3 local) const {
    return glm::vec3(WorldMatrix() * glm::vec4(local, 1));
}

glm::vec3 SceneObject::InverseTransformPoint(glm::vec3 world) const {
    return glm::vec3(glm::inverse(WorldMatrix()) * glm::vec4(world, 1));
}

glm::vec3 SceneObject::TransformDirection(glm::vec3 local) const { return WorldRotation() * local; }

glm::vec3 SceneObject::InverseTransformDirection(glm::vec3 world) const {
    return glm::inverse(WorldRotation()) * world;
}

void SceneObject::AttachComponent(std::unique_ptr<Component> component) {
    _components.push_back(std::move(component));
    // The component is listed and the version raised before Attach, so a creation step run from
    // there can already find it.
    ++_scene->_hierarchyVersion;
    _scene->Attach(_components.back());
}

void SceneObject::RemoveComponent(Component& component) { _scene->DestroyComponent(component); }

void SceneObject::Destroy() { _scene->_pendingDestroy.emplace_back(this); }

void SceneObject::DestroyImmediate() { _scene->DestroyObject(*this); }

}  // namespace oob
