/*
 * Drives a Scene through building, framing, activation, destruction and quitting, and checks which
 * component hooks run and in what order. In the hook-order tests, Recorder components write into
 * one shared journal, which is then compared with an expected list or read from its end. Clearing
 * the journal between phases limits an expectation to the hooks of the phase that follows. The
 * remaining tests check registration from constructors, lookups through the hierarchy, transforms
 * under reparenting, and removal timed in game time.
 */
#include "platform/core/Scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace oob {
namespace {

// Records every hook it sees into a shared journal.
class Recorder : public Component {
public:
    // The journal is kept by reference, so it must outlive the component. The label is taken by
    // value and moved in. A lower order makes the creation step run earlier; the default 0 leaves
    // objects in the order they were created.
    Recorder(SceneObject& object, std::vector<std::string>& journal, std::string label, int order = 0)
        : Component(object), _journal(journal), _label(std::move(label)), _order(order) {}
    int CreationOrder() const override { return _order; }
    // The entry is written before the callback runs, so whatever the callback adds to the journal
    // lands after "created". An unset callback is skipped.
    void OnCreated() override { Note("created"); if (onCreated) onCreated(); }
    void OnFirstEnabled() override { Note("enabled"); }
    void OnFrame() override { Note("frame"); }
    void OnFixedStep() override { Note("fixed"); }
    void OnDestroyed() override { Note("destroyed"); }
    void OnQuit() override { Note("quit"); }
    std::function<void()> onCreated;

private:
    // Entries read "label:hook", for example "a:frame". The destruction rounds below rely on this
    // form when they cut the suffix off to get the label back.
    void Note(const char* what) { _journal.push_back(_label + ":" + what); }
    std::vector<std::string>& _journal;
    std::string _label;
    int _order;
};

// The objects are made in the order a, child, init, but init has order -100 and the others 0, so
// init comes first and the other two keep their order.
TEST(Lifecycle, CreationOrderFirstThenHierarchyOrderAndFirstEnabledBeforeFirstFrame) {
    std::vector<std::string> journal;  // outlives the scene, whose teardown still writes to it
    Scene scene;
    {
        // The creation steps run when this guard goes out of scope, so the inner braces decide
        // when they happen: the journal must be empty before the closing brace and full after it.
        Scene::Build build(scene);
        auto& a = scene.CreateObject("a");
        a.AddComponent<Recorder>(journal, "a");
        auto& child = scene.CreateObject("child", &a);
        child.AddComponent<Recorder>(journal, "child");
        auto& init = scene.CreateObject("init");
        init.AddComponent<Recorder>(journal, "init", -100);
        EXPECT_TRUE(journal.empty()) << "creation steps wait for the build to close";
    }
    EXPECT_EQ(journal, (std::vector<std::string>{"init:created", "a:created", "child:created"}));
    journal.clear();
    // One frame runs all pending first-enabled steps before the first frame hook, not enabled and
    // frame in turn for one component after another.
    scene.Frame(1.0 / 60);
    // First-enabled steps and frames follow the order in which creation steps ran.
    EXPECT_EQ(journal, (std::vector<std::string>{"init:enabled", "a:enabled", "child:enabled", "init:frame",
                                                 "a:frame", "child:frame"}));
}

// A creation step may build further objects. The inner build closes at the end of the callback,
// which puts "level:created" after "built", and the new object's first-enabled step joins the same
// pass as its maker's.
TEST(Lifecycle, ObjectsBuiltDuringACreationStepRunTheirCreationInsideItAndFirstEnabledBeforeNextFrame) {
    std::vector<std::string> journal;  // outlives the scene, whose teardown still writes to it
    Scene scene;
    // The build is opened and closed by hand here because the callback must be set on the recorder
    // after it is added but before its creation step runs in EndBuild.
    scene.BeginBuild();
    auto& manager = scene.CreateObject("manager");
    auto& recorder = manager.AddComponent<Recorder>(journal, "manager");
    // The callback captures the locals by reference, which holds because EndBuild calls it while
    // they are still in scope.
    recorder.onCreated = [&] {
        Scene::Build inner(scene);
        auto& level = scene.CreateObject("level", &manager);
        level.AddComponent<Recorder>(journal, "level");
        journal.push_back("built");
    };
    scene.EndBuild();
    EXPECT_EQ(journal, (std::vector<std::string>{"manager:created", "built", "level:created"}));
    journal.clear();
    // Runs the first-enabled steps without a frame, so no "frame" entries mix into the expected
    // list.
    scene.RunFirstEnabled();
    EXPECT_EQ(journal, (std::vector<std::string>{"manager:enabled", "level:enabled"}));
}

// The reader is created before the component it looks for, and both have the same creation order,
// so its creation step comes first. It still finds the other one because both constructors have
// finished before the build closes and the creation steps start.
TEST(Lifecycle, RegistrationInConstructorPrecedesEveryCreationStep) {
    // Static because a local class cannot use the automatic variables of the function around it.
    static Component* registered = nullptr;
    struct SelfRegistering : Component {
        explicit SelfRegistering(SceneObject& o) : Component(o) { registered = this; }
    };
    struct Reader : Component {
        using Component::Component;
        Component* seen = nullptr;
        void OnCreated() override { seen = registered; }
    };
    Scene scene;
    Reader* reader;
    {
        Scene::Build build(scene);
        reader = &scene.CreateObject("reader").AddComponent<Reader>();
        scene.CreateObject("manager").AddComponent<SelfRegistering>();
    }
    // Checked apart from the equality below, which would also pass if both pointers were null.
    EXPECT_NE(reader->seen, nullptr);
    EXPECT_EQ(reader->seen, registered);
}

TEST(Lifecycle, DisabledComponentsAndInactiveObjectsGetNoFrames) {
    std::vector<std::string> journal;  // outlives the scene, whose teardown still writes to it
    Scene scene;
    auto& a = scene.CreateObject("a");
    auto& ra = a.AddComponent<Recorder>(journal, "a");
    auto& b = scene.CreateObject("b");
    b.AddComponent<Recorder>(journal, "b");
    // Gets the first-enabled steps and one normal frame out of the way, so that after the clear a
    // new entry can only come from the changes below.
    scene.Frame(0.02);
    journal.clear();
    // Two separate ways to silence a component: switching off the component itself, or the object
    // that holds it.
    ra.SetEnabled(false);
    b.SetActive(false);
    scene.Frame(0.02);
    EXPECT_TRUE(journal.empty());
    b.SetActive(true);
    scene.Frame(0.01);
    // Only b was switched back on. There is no second "b:enabled", as the first-enabled step runs
    // once and not on each activation.
    EXPECT_EQ(journal, (std::vector<std::string>{"b:frame"}));
}

TEST(Lifecycle, InactiveObjectRunsItsStepsWhenFirstActivated) {
    std::vector<std::string> journal;  // outlives the scene, whose teardown still writes to it
    Scene scene;
    SceneObject* hidden;
    {
        Scene::Build build(scene);
        hidden = &scene.CreateObject("hidden");
        // Deactivated before the component is added and before the build closes, so closing the
        // build finds an inactive object and leaves its creation step pending.
        hidden->SetActive(false);
        hidden->AddComponent<Recorder>(journal, "h");
    }
    scene.Frame(0.01);
    EXPECT_TRUE(journal.empty());
    // Outside a build, activation runs the pending creation step within the call, while the
    // first-enabled step waits for the next frame.
    hidden->SetActive(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"h:created"}));
    scene.Frame(0.005);
    EXPECT_EQ(journal, (std::vector<std::string>{"h:created", "h:enabled", "h:frame"}));
}

TEST(Lifecycle, DestroyImmediateRunsHooksChildrenFirstAndRefsGoEmpty) {
    std::vector<std::string> journal;  // outlives the scene, whose teardown still writes to it
    Scene scene;
    auto& parent = scene.CreateObject("parent");
    parent.AddComponent<Recorder>(journal, "parent");
    auto& child = scene.CreateObject("child", &parent);
    auto& childRecorder = child.AddComponent<Recorder>(journal, "child");
    // Both refs are taken before the destruction. Afterwards the plain references parent, child
    // and childRecorder dangle, so only the refs may be asked whether the objects still exist.
    Ref<SceneObject> parentRef(&parent);
    Ref<Recorder> childRef(&childRecorder);
    journal.clear();
    parent.DestroyImmediate();
    EXPECT_EQ(journal, (std::vector<std::string>{"child:destroyed", "parent:destroyed"}));
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRef);
    EXPECT_EQ(scene.RootCount(), 0u);
}

TEST(Lifecycle, DestroyWaitsForTheEndOfTheFrame) {
    std::vector<std::string> journal;  // outlives the scene, whose teardown still writes to it
    Scene scene;
    auto& object = scene.CreateObject("o");
    object.AddComponent<Recorder>(journal, "o");
    struct Killer : Component {
        using Component::Component;
        Ref<SceneObject> victim;
        void OnFrame() override {
            // The ref is tested first because it turns empty once the object is gone, and calling
            // through an empty one would be invalid.
            if (victim) victim->Destroy();
        }
    };
    auto& killer = scene.CreateObject("killer").AddComponent<Killer>();
    killer.victim = &object;
    Ref<SceneObject> ref(&object);
    scene.Frame(0.01);
    EXPECT_FALSE(ref);
    EXPECT_EQ(journal.back(), "o:destroyed");
    // Read from the end of the journal, since the creation and first-enabled entries come before
    // these two.
    EXPECT_EQ(journal[journal.size() - 2], "o:frame") << "the frame still ran before destruction";
}

// Components leave the scene's lists through the slot they keep there, and the lists close their gaps
// at the flush: over rounds of removals and additions, frames must keep to creation order, reach no
// component that is gone and miss none that is live.
TEST(Lifecycle, FramesKeepCreationOrderThroughRoundsOfDestructionAndCreation) {
    std::vector<std::string> journal;
    Scene scene;
    // The two vectors run in parallel: the same index gives an object and its label, both in
    // creation order. That makes this one the expected frame order at any moment.
    std::vector<std::string> live;
    std::vector<SceneObject*> objects;
    // Counts up and is not reset by removals, so a label is not used twice and a stale entry
    // cannot pass for a newer object.
    int next = 0;
    const auto add = [&] {
        const std::string label = "c" + std::to_string(next++);
        SceneObject& object = scene.CreateObject(label);
        object.AddComponent<Recorder>(journal, label);
        live.push_back(label);
        objects.push_back(&object);
    };
    const auto destroy = [&](std::size_t index) {
        // Destroys through the pointer before it is erased from the list. Both vectors then drop
        // the same index to stay in step.
        objects[index]->DestroyImmediate();
        objects.erase(objects.begin() + std::ptrdiff_t(index));
        live.erase(live.begin() + std::ptrdiff_t(index));
    };
    for (int i = 0; i < 8; ++i) add();
    // Each round: removals from the front, middle and back (one of them never framed yet), then new ones.
    const std::vector<std::vector<std::size_t>> rounds = {{1, 3}, {0, 4}, {5}, {0, 0, 0}};
    for (const auto& removals : rounds) {
        scene.Frame(0.01);
        // Added after the frame and before the removals, so the lists hold a component that has
        // not had its first-enabled step while others are being taken out.
        add();
        for (std::size_t index : removals) destroy(std::min(index, objects.size() - 1));
        add();
        journal.clear();
        scene.Frame(0.01);
        std::vector<std::string> framed;
        for (const std::string& line : journal) {
            // The 6 is the length of ":frame", so "c10:frame" becomes "c10". The first-enabled
            // entries of the newly added components are passed over.
            if (line.ends_with(":frame")) framed.push_back(line.substr(0, line.size() - 6));
        }
        EXPECT_EQ(framed, live) << "after removing " << removals.size();
        // Holds because each object carries exactly one component.
        EXPECT_EQ(scene.LiveComponentCount(), live.size());
    }
}

TEST(Lifecycle, RemoveComponentAtOnceAndQuitHook) {
    std::vector<std::string> journal;  // outlives the scene, whose teardown still writes to it
    Scene scene;
    auto& object = scene.CreateObject("o");
    auto& first = object.AddComponent<Recorder>(journal, "first");
    object.AddComponent<Recorder>(journal, "second");
    // The destroyed hook runs inside this call and the object stays alive with its second
    // component. The reference first must not be used afterwards.
    object.RemoveComponent(first);
    EXPECT_EQ(journal.back(), "first:destroyed");
    EXPECT_EQ(object.GetComponents<Recorder>().size(), 1u);
    scene.Quit();
    EXPECT_EQ(journal.back(), "second:quit");
}

TEST(Lifecycle, LookupsFollowHierarchyOrder) {
    struct Marker : Component {
        Marker(SceneObject& o, int id) : Component(o), id(id) {}
        int id;
    };
    Scene scene;
    auto& root = scene.CreateObject("root");
    auto& a = scene.CreateObject("a", &root);
    auto& a1 = scene.CreateObject("a1", &a);
    auto& b = scene.CreateObject("b", &root);
    // The markers are added in the order 1, 2, 0, so the expected 0, 1, 2 can only come from
    // walking the tree: a parent before its children, and the whole branch of a before b.
    a1.AddComponent<Marker>(1);
    b.AddComponent<Marker>(2);
    root.AddComponent<Marker>(0);
    auto all = root.GetComponentsInChildren<Marker>();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0]->id, 0);
    EXPECT_EQ(all[1]->id, 1);
    EXPECT_EQ(all[2]->id, 2);
    EXPECT_EQ(a.GetComponentInChildren<Marker>()->id, 1);
    // The upward search begins at the object itself, so a1 finds its own marker. On the next line
    // a has none and the search climbs to the root.
    EXPECT_EQ(a1.GetComponentInParent<Marker>()->id, 1);
    EXPECT_EQ(a.GetComponentInParent<Marker>()->id, 0);
    // Deactivating a also hides a1 beneath it, which leaves markers 0 and 2. Passing true takes in
    // the inactive branch again.
    a.SetActive(false);
    EXPECT_EQ(root.GetComponentsInChildren<Marker>().size(), 2u);
    EXPECT_EQ(root.GetComponentsInChildren<Marker>(true).size(), 3u);
}

TEST(Transform, WorldConversionsRoundTripAndReparentKeepsWorldPlacement) {
    Scene scene;
    auto& parent = scene.CreateObject("p");
    parent.SetLocalPosition({1, 2, 3});
    parent.SetLocalRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    parent.SetLocalScale({2, 2, 2});
    auto& child = scene.CreateObject("c", &parent);
    // Scale applies first, then rotation, then translation: (1, 0, 0) becomes (2, 0, 0), then (0,
    // 0, -2), and with (1, 2, 3) added (1, 2, 1).
    child.SetLocalPosition({1, 0, 0});
    const glm::vec3 world = child.WorldPosition();
    EXPECT_NEAR(world.x, 1, 1e-5);
    EXPECT_NEAR(world.y, 2, 1e-5);
    EXPECT_NEAR(world.z, 1, 1e-5);  // +x rotated 90 degrees about y points to -z, times 2
    const glm::vec3 back = parent.InverseTransformPoint(world);
    EXPECT_NEAR(back.x, 1, 1e-5);
    const glm::vec3 dir = parent.TransformDirection({1, 0, 0});
    // The result is -1 and not -2: a direction is rotated but takes neither the parent's scale nor
    // its position.
    EXPECT_NEAR(dir.z, -1, 1e-5);
    EXPECT_NEAR(parent.InverseTransformDirection(dir).x, 1, 1e-5);

    // With true the world placement is kept and the local values are rewritten. The scale of 2
    // that came from the parent now has to sit in the child's own local scale.
    child.SetParent(nullptr, true);
    EXPECT_NEAR(glm::distance(child.WorldPosition(), world), 0, 1e-5);
    EXPECT_NEAR(child.LocalScale().x, 2, 1e-5);
    child.SetWorldPosition({5, 5, 5});
    // With false the local values are kept as they are, so the 5 set as a root is now measured in
    // the parent's space and the world position moves.
    child.SetParent(&parent, false);
    EXPECT_NEAR(child.LocalPosition().x, 5, 1e-5);
}

}  // namespace
}  // namespace oob

namespace oob {
namespace {
TEST(Lifecycle, DestroyAfterCountsGameTime) {
    Scene scene;
    auto& object = scene.CreateObject("timed");
    Ref<SceneObject> ref(&object);
    scene.DestroyAfter(object, 0.5);
    scene.GetTime().timeScale = 0.5;
    // Nine frames of 0.1 s at half speed give 0.45 s of game time, short of the 0.5 s delay. The
    // tenth frame reaches it, although a full second of real time has gone by.
    for (int i = 0; i < 9; ++i) scene.Frame(0.1);
    EXPECT_TRUE(ref) << "0.45 s of game time";
    scene.Frame(0.1);
    EXPECT_FALSE(ref);
}
}  // namespace
}  // namespace oob
