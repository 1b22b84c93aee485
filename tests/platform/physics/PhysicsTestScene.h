// Small builders for physics tests: objects with a body and a collider in one call, and a component
// that writes down every contact it hears, so a test reads the callbacks as a list.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"

namespace oob::test {

// "enter Other", "exit Other", "begin Other" per callback, named by the other collider's object.
class ContactLog : public Component {
public:
    using Component::Component;
    std::vector<std::string>* out = nullptr;  // shared by several logs to see their order
    std::vector<std::string> own;
    std::vector<Contact> contacts;

    void OnTriggerEnter(Component& other) override { Note("enter " + other.Object().Name()); }
    void OnTriggerExit(Component& other) override { Note("exit " + other.Object().Name()); }
    void OnCollisionBegin(const Contact& contact) override {
        contacts.push_back(contact);
        Note("begin " + contact.other->Object().Name());
    }

private:
    void Note(std::string text) {
        if (out) out->push_back(Object().Name() + ": " + text);
        own.push_back(std::move(text));
    }
};

inline SceneObject& Object(Scene& scene, const std::string& name, glm::vec3 position, std::string layer = "Default",
                           SceneObject* parent = nullptr) {
    SceneObject& object = scene.CreateObject(name, parent);
    object.SetLayer(std::move(layer));
    object.SetLocalPosition(position);
    return object;
}

inline RigidBody& Body(SceneObject& object, BodyType type, float mass = 1) {
    auto& body = object.AddComponent<RigidBody>();
    body.bodyType = type;
    body.mass = mass;
    return body;
}

inline BoxCollider& Box(SceneObject& object, glm::vec3 size, bool trigger = false) {
    auto& box = object.AddComponent<BoxCollider>();
    box.size = size;
    box.isTrigger = trigger;
    return box;
}

inline SphereCollider& Sphere(SceneObject& object, float radius, bool trigger = false) {
    auto& sphere = object.AddComponent<SphereCollider>();
    sphere.radius = radius;
    sphere.isTrigger = trigger;
    return sphere;
}

// Fixed steps at a frame of exactly one step each.
inline void Steps(Scene& scene, int count) {
    for (int i = 0; i < count; ++i) scene.Frame(Time::kFixedStep);
}

}  // namespace oob::test
