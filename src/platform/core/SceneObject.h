// A node of the scene: name, active flag, layer, tag, transform, children and components.
// Owned by its Scene (roots) or its parent; gameplay code creates them through Scene and components.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace oob {

class Scene;

class SceneObject : public Lifetime {
public:
    SceneObject(Scene& scene, std::string name);
    ~SceneObject() override;

    Scene& GetScene() const { return *_scene; }
    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    const std::string& Layer() const { return _layer; }
    void SetLayer(std::string layer) { _layer = std::move(layer); }
    const std::string& Tag() const { return _tag; }
    void SetTag(std::string tag) { _tag = std::move(tag); }

    bool ActiveSelf() const { return _active; }
    // Asked for every component every frame and fixed step, so the answer is kept until an activity
    // change above or here makes it stale.
    bool ActiveInHierarchy() const { return (_activityStale ? ChainActive() : _chainActive) && !_destroyed; }
    void SetActive(bool active);
    bool IsDestroyed() const { return _destroyed; }

    // Hierarchy.
    SceneObject* Parent() const { return _parent; }
    std::size_t ChildCount() const { return _children.size(); }
    SceneObject& Child(std::size_t index) const { return *_children[index]; }
    SceneObject* FindChild(const std::string& name) const;
    // Reparents; keepWorld keeps the world placement, otherwise the local values stay as they are.
    void SetParent(SceneObject* parent, bool keepWorld = true);
    bool IsDescendantOf(const SceneObject& other) const;

    // Local transform.
    glm::vec3 LocalPosition() const { return _position; }
    void SetLocalPosition(glm::vec3 position) {
        _position = position;
        Moved();
    }
    glm::quat LocalRotation() const { return _rotation; }
    void SetLocalRotation(glm::quat rotation) {
        _rotation = rotation;
        Moved();
    }
    glm::vec3 LocalScale() const { return _scale; }
    void SetLocalScale(glm::vec3 scale) {
        _scale = scale;
        Moved();
    }

    // World transform.
    glm::mat4 LocalMatrix() const;
    glm::mat4 WorldMatrix() const;
    glm::vec3 WorldPosition() const;
    void SetWorldPosition(glm::vec3 position);
    glm::quat WorldRotation() const;
    void SetWorldRotation(glm::quat rotation);
    glm::vec3 LossyScale() const;
    glm::vec3 TransformPoint(glm::vec3 local) const;
    glm::vec3 InverseTransformPoint(glm::vec3 world) const;
    glm::vec3 TransformDirection(glm::vec3 local) const;  // rotation only
    glm::vec3 InverseTransformDirection(glm::vec3 world) const;

    // Components. The constructor runs now; the creation step now or when the open build closes.
    template <typename T, typename... Args>
    T& AddComponent(Args&&... args);
    // Runs the destroyed hook and removes the component at once.
    void RemoveComponent(Component& component);
    std::size_t ComponentCount() const { return _components.size(); }
    Component& ComponentAt(std::size_t index) const { return *_components[index]; }

    template <typename T> T* GetComponent() const;
    template <typename T> std::vector<T*> GetComponents() const;
    // Own object first, then descendants depth-first in hierarchy order.
    template <typename T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    // Own object first, then its ancestors.
    template <typename T> T* GetComponentInParent() const;

    // At the end of the frame.
    void Destroy();
    // Now: destroyed hooks run children first before this returns.
    void DestroyImmediate();

private:
    friend class Scene;
    template <typename T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const;
    void AttachComponent(std::unique_ptr<Component> component);
    // The caches below: a stale one means every descendant's is stale too, so marking stops early.
    void Moved();
    void ActivityChanged();
    bool ChainActive() const;


    Scene* _scene;
    std::string _name;
    std::string _layer = "Default";
    std::string _tag = "Untagged";
    bool _active = true;
    bool _destroyed = false;
    SceneObject* _parent = nullptr;
    std::vector<std::unique_ptr<SceneObject>> _children;
    std::vector<std::unique_ptr<Component>> _components;
    glm::vec3 _position{0};
    glm::quat _rotation{1, 0, 0, 0};
    glm::vec3 _scale{1};
    // Placement and activity asked for many times a step, cached until this or an ancestor changes.
    mutable glm::mat4 _world{1};
    mutable glm::quat _worldRotation{1, 0, 0, 0};
    mutable bool _worldStale = true;
    mutable bool _rotationStale = true;
    mutable bool _chainActive = true;  // this and every ancestor active
    mutable bool _activityStale = true;
};

template <typename T, typename... Args>
T& SceneObject::AddComponent(Args&&... args) {
    auto component = std::make_unique<T>(*this, std::forward<Args>(args)...);
    T& ref = *component;
    AttachComponent(std::move(component));
    return ref;
}

template <typename T>
T* SceneObject::GetComponent() const {
    for (const auto& component : _components) {
        if (component->_destroyed) continue;
        if (auto* typed = dynamic_cast<T*>(component.get())) return typed;
    }
    return nullptr;
}

template <typename T>
std::vector<T*> SceneObject::GetComponents() const {
    std::vector<T*> out;
    for (const auto& component : _components) {
        if (component->_destroyed) continue;
        if (auto* typed = dynamic_cast<T*>(component.get())) out.push_back(typed);
    }
    return out;
}

template <typename T>
void SceneObject::CollectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const {
    if (_destroyed || (!includeInactive && !_active)) return;
    for (const auto& component : _components) {
        if (component->_destroyed) continue;
        if (auto* typed = dynamic_cast<T*>(component.get())) {
            out.push_back(typed);
            if (firstOnly) return;
        }
    }
    for (const auto& child : _children) {
        child->CollectInChildren(out, includeInactive, firstOnly);
        if (firstOnly && !out.empty()) return;
    }
}

template <typename T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !ActiveInHierarchy()) return nullptr;
    std::vector<T*> out;
    CollectInChildren(out, includeInactive, true);
    return out.empty() ? nullptr : out.front();
}

template <typename T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !ActiveInHierarchy()) return out;
    CollectInChildren(out, includeInactive, false);
    return out;
}

template <typename T>
T* SceneObject::GetComponentInParent() const {
    for (const SceneObject* object = this; object; object = object->_parent) {
        if (auto* found = object->GetComponent<T>()) return found;
    }
    return nullptr;
}

template <typename T>
T* Component::GetComponent() const {
    return _object->GetComponent<T>();
}
template <typename T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return _object->GetComponentInChildren<T>(includeInactive);
}
template <typename T>
T* Component::GetComponentInParent() const {
    return _object->GetComponentInParent<T>();
}

}  // namespace oob
