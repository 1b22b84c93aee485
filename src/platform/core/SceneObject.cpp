#include "platform/core/SceneObject.h"

#include "platform/core/Scene.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/matrix_decompose.hpp>

#include <algorithm>
#include <cassert>

namespace oob {

SceneObject::SceneObject(Scene& scene, std::string name) : _scene(&scene), _name(std::move(name)) {}
SceneObject::~SceneObject() = default;

bool SceneObject::ActiveInHierarchy() const {
    for (const SceneObject* object = this; object; object = object->_parent) {
        if (!object->_active) return false;
    }
    return !_destroyed;
}

void SceneObject::SetActive(bool active) {
    if (_active == active) return;
    _active = active;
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
    assert(!parent || !parent->IsDescendantOf(*this));
    const glm::mat4 world = WorldMatrix();
    const bool wasActive = ActiveInHierarchy();
    std::unique_ptr<SceneObject> self = _scene->Detach(*this);
    _parent = parent;
    if (parent) {
        parent->_children.push_back(std::move(self));
    } else {
        _scene->_roots.push_back(std::move(self));
    }
    if (keepWorld) {
        const glm::mat4 local = parent ? glm::inverse(parent->WorldMatrix()) * world : world;
        glm::vec3 skew;
        glm::vec4 perspective;
        glm::decompose(local, _scale, _rotation, _position, skew, perspective);
    }
    if (!wasActive && ActiveInHierarchy()) _scene->OnActivated(*this);
}

glm::mat4 SceneObject::LocalMatrix() const {
    glm::mat4 m = glm::translate(glm::mat4(1), _position);
    m *= glm::mat4_cast(_rotation);
    return glm::scale(m, _scale);
}

glm::mat4 SceneObject::WorldMatrix() const {
    return _parent ? _parent->WorldMatrix() * LocalMatrix() : LocalMatrix();
}

glm::vec3 SceneObject::WorldPosition() const {
    return _parent ? _parent->TransformPoint(_position) : _position;
}

void SceneObject::SetWorldPosition(glm::vec3 position) {
    _position = _parent ? _parent->InverseTransformPoint(position) : position;
}

glm::quat SceneObject::WorldRotation() const {
    return _parent ? _parent->WorldRotation() * _rotation : _rotation;
}

void SceneObject::SetWorldRotation(glm::quat rotation) {
    _rotation = _parent ? glm::inverse(_parent->WorldRotation()) * rotation : rotation;
}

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
    _scene->Attach(_components.back());
}

void SceneObject::RemoveComponent(Component& component) { _scene->DestroyComponent(component); }

void SceneObject::Destroy() { _scene->_pendingDestroy.emplace_back(this); }

void SceneObject::DestroyImmediate() { _scene->DestroyObject(*this); }

}  // namespace oob
