/*
 * Compares the world matrix, rotation and activity that scene objects report with values
 * recomputed from local data by walking up the parents. The walks keep nothing between calls, so
 * they act as the reference for answers that may be cached. A small hierarchy is built and read
 * once, a change is applied, and then every object in it is compared again. Matrices and rotations
 * are compared exactly, which is why the walks multiply in a fixed order from the root down.
 */
#include "platform/core/Scene.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <functional>
#include <string>
#include <vector>

namespace oob {
namespace {

// What an object's world placement and activity are, composed from the local values root first
// (the order that gives the same rounding) with no cache in between.
std::vector<const SceneObject*> RootFirst(const SceneObject& object) {
    std::vector<const SceneObject*> chain;
    // Inserting at the front while climbing puts the root first and the object itself last.
    for (const SceneObject* at = &object; at; at = at->Parent()) chain.insert(chain.begin(), at);
    return chain;
}
glm::mat4 WalkedMatrix(const SceneObject& object) {
    glm::mat4 m(1);
    bool first = true;
    for (const SceneObject* at : RootFirst(object)) {
        // The root's local value is taken as it is, not multiplied into the identity, so the walk
        // does one multiplication per parent link and no more.
        m = first ? at->LocalMatrix() : m * at->LocalMatrix();
        first = false;
    }
    return m;
}
glm::quat WalkedRotation(const SceneObject& object) {
    glm::quat q(1, 0, 0, 0);
    bool first = true;
    for (const SceneObject* at : RootFirst(object)) {
        q = first ? at->LocalRotation() : q * at->LocalRotation();
        first = false;
    }
    return q;
}
// An object counts as active when it and every ancestor are active in themselves; destruction is
// checked for the object alone.
bool WalkedActive(const SceneObject& object) {
    for (const SceneObject* at = &object; at; at = at->Parent()) {
        if (!at->ActiveSelf()) return false;
    }
    return !object.IsDestroyed();
}

// A three-deep chain and a second root; every world value is read before each change, so a
// cache that misses the change shows as a stale answer afterwards.
struct Chain {
    // The scene comes first because the references below are initialised from it in declaration
    // order, each parent before its child.
    Scene scene;
    SceneObject& root = scene.CreateObject("root");
    SceneObject& middle = scene.CreateObject("middle", &root);
    SceneObject& leaf = scene.CreateObject("leaf", &middle);
    SceneObject& other = scene.CreateObject("other");

    Chain() {
        root.SetLocalPosition({1, 2, 3});
        root.SetLocalRotation(glm::angleAxis(0.3f, glm::vec3(0, 1, 0)));
        middle.SetLocalPosition({0, 1, 0});
        middle.SetLocalScale({2, 2, 2});
        leaf.SetLocalPosition({0, 0, 1});
        leaf.SetLocalRotation(glm::angleAxis(0.7f, glm::vec3(1, 0, 0)));
        other.SetLocalPosition({-4, 0, 0});
        ReadAll();
    }
    std::vector<SceneObject*> All() { return {&root, &middle, &leaf, &other}; }
    void ReadAll() {
        for (SceneObject* o : All()) {
            (void)o->WorldMatrix();
            (void)o->WorldRotation();
            (void)o->ActiveInHierarchy();
        }
    }
};

TEST(SceneObjectCache, WorldValuesFollowEveryChangeAboveOrAtTheObject) {
    struct Case {
        std::string name;
        std::function<void(Chain&)> change;
    };
    const std::vector<Case> cases = {
        {"root moved", [](Chain& c) { c.root.SetLocalPosition({5, 0, 0}); }},
        {"root turned", [](Chain& c) { c.root.SetLocalRotation(glm::angleAxis(1.1f, glm::vec3(0, 0, 1))); }},
        {"root scaled", [](Chain& c) { c.root.SetLocalScale({1, 3, 1}); }},
        {"middle placed in the world", [](Chain& c) { c.middle.SetWorldPosition({7, 7, 7}); }},
        {"middle turned in the world",
         [](Chain& c) { c.middle.SetWorldRotation(glm::angleAxis(0.5f, glm::vec3(0, 1, 0))); }},
        {"leaf moved to the other root keeping its world",
         [](Chain& c) {
             // Turning the new parent first means the leaf needs new local values to keep its
             // world placement.
             c.other.SetLocalRotation(glm::angleAxis(0.9f, glm::vec3(0, 1, 0)));
             c.leaf.SetParent(&c.other);
         }},
        {"middle made a root keeping its locals", [](Chain& c) { c.middle.SetParent(nullptr, false); }},
        {"moved twice with a read between",
         [](Chain& c) {
             c.root.SetLocalPosition({0, 9, 0});
             // The read refreshes the values after the first move, so the two changes that follow
             // must mark them stale a second time.
             c.ReadAll();
             c.middle.SetLocalPosition({0, 0, 4});
             c.root.SetLocalPosition({0, 8, 0});
         }},
        {"root made inactive", [](Chain& c) { c.root.SetActive(false); }},
        {"root made inactive and active again",
         [](Chain& c) {
             c.root.SetActive(false);
             c.ReadAll();
             c.root.SetActive(true);
         }},
        {"leaf moved under an inactive root",
         [](Chain& c) {
             c.other.SetActive(false);
             c.ReadAll();
             c.leaf.SetParent(&c.other);
         }},
        {"middle leaves an inactive root",
         [](Chain& c) {
             c.root.SetActive(false);
             // The read records middle and leaf as inactive; under the active other root both must
             // report active again.
             c.ReadAll();
             c.middle.SetParent(&c.other);
         }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Chain chain;
        test.change(chain);
        for (SceneObject* o : chain.All()) {
            SCOPED_TRACE(o->Name());
            EXPECT_EQ(o->WorldMatrix(), WalkedMatrix(*o));
            EXPECT_EQ(o->WorldRotation(), WalkedRotation(*o));
            EXPECT_EQ(o->ActiveInHierarchy(), WalkedActive(*o));
        }
    }
}

TEST(SceneObjectCache, AChildMadeUnderAMovedParentIsPlacedByIt) {
    Chain chain;
    chain.root.SetLocalPosition({0, 0, 10});
    SceneObject& fresh = chain.scene.CreateObject("fresh", &chain.root);
    fresh.SetLocalPosition({1, 0, 0});
    EXPECT_EQ(fresh.WorldMatrix(), WalkedMatrix(fresh));
    // The root is unscaled and turned 0.3 rad about y, so the offset (1, 0, 0) becomes about
    // (0.955, 0, -0.296) and the child lands near (0.955, 0, 9.704).
    const glm::vec3 expected = glm::vec3(0, 0, 10) + chain.root.LocalRotation() * glm::vec3(1, 0, 0);
    EXPECT_NEAR(glm::distance(fresh.WorldPosition(), expected), 0, 1e-5);
}

}  // namespace
}  // namespace oob
