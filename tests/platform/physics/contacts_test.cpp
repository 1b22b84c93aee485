#include <gtest/gtest.h>

#include "PhysicsTestScene.h"

namespace oob {
namespace {

using namespace oob::test;
using Log = std::vector<std::string>;

// A static trigger box at the origin and a kinematic sphere that code moves in and out of it.
struct TriggerFixture {
    Scene scene;
    Log log;
    SceneObject& zone = Object(scene, "Zone", {0, 0, 0});
    SceneObject& mover = Object(scene, "Mover", {10, 0, 0});
    BoxCollider& zoneBox = Box(zone, {2, 2, 2}, true);
    RigidBody& moverBody = Body(mover, BodyType::Kinematic);
    SphereCollider& moverSphere = Sphere(mover, 0.5f);
    ContactLog& zoneLog = zone.AddComponent<ContactLog>();
    ContactLog& moverLog = mover.AddComponent<ContactLog>();

    TriggerFixture() {
        zoneLog.out = &log;
        moverLog.out = &log;
    }
    void MoveTo(float x) { mover.SetLocalPosition({x, 0, 0}); }
};

TEST(PhysicsContacts, TriggerEnterAndExitReachBothSidesOnceAtTheStepOfTheChange) {
    TriggerFixture f;
    Steps(f.scene, 2);
    EXPECT_TRUE(f.log.empty());
    f.MoveTo(0.5f);
    Steps(f.scene, 1);
    EXPECT_EQ(f.log, (Log{"Zone: enter Mover", "Mover: enter Zone"}));
    Steps(f.scene, 3);  // staying inside says nothing more
    EXPECT_EQ(f.log.size(), 2u);
    f.MoveTo(10);
    Steps(f.scene, 1);
    EXPECT_EQ(f.log, (Log{"Zone: enter Mover", "Mover: enter Zone", "Zone: exit Mover", "Mover: exit Zone"}));
}

TEST(PhysicsContacts, SwitchingAColliderOrItsObjectGivesExitAndEnter) {
    struct Case {
        const char* name;
        void (*off)(TriggerFixture&);
        void (*on)(TriggerFixture&);
    };
    const Case cases[] = {
        {"mover's collider", [](TriggerFixture& f) { f.moverSphere.SetEnabled(false); },
         [](TriggerFixture& f) { f.moverSphere.SetEnabled(true); }},
        {"trigger collider", [](TriggerFixture& f) { f.zoneBox.SetEnabled(false); },
         [](TriggerFixture& f) { f.zoneBox.SetEnabled(true); }},
        {"mover's object", [](TriggerFixture& f) { f.mover.SetActive(false); },
         [](TriggerFixture& f) { f.mover.SetActive(true); }},
    };
    for (const Case& c : cases) {
        TriggerFixture f;
        f.MoveTo(0);
        Steps(f.scene, 2);
        ASSERT_EQ(f.log.size(), 2u) << c.name;
        f.log.clear();
        c.off(f);
        Steps(f.scene, 1);
        EXPECT_EQ(f.log, (Log{"Zone: exit Mover", "Mover: exit Zone"})) << c.name;
        f.log.clear();
        Steps(f.scene, 2);
        EXPECT_TRUE(f.log.empty()) << c.name;
        c.on(f);  // switched on while overlapping: an enter
        Steps(f.scene, 1);
        EXPECT_EQ(f.log, (Log{"Zone: enter Mover", "Mover: enter Zone"})) << c.name;
    }
}

TEST(PhysicsContacts, ADestroyedSideEndsItsPairsSilently) {
    for (bool destroyMover : {true, false}) {
        TriggerFixture f;
        f.MoveTo(0);
        Steps(f.scene, 2);
        f.log.clear();
        // The survivor has no live collider to be told about, and the destroyed one hears nothing.
        (destroyMover ? f.mover : f.zone).DestroyImmediate();
        Steps(f.scene, 3);
        EXPECT_TRUE(f.log.empty()) << destroyMover;
    }
}

TEST(PhysicsContacts, DestroyedDuringTheDispatchHearsNothingMore) {
    // Two movers enter in one step; the zone destroys the second as it hears of the first.
    struct Destroyer : ContactLog {
        using ContactLog::ContactLog;
        Ref<SceneObject> victim;
        void OnTriggerEnter(Component& other) override {
            ContactLog::OnTriggerEnter(other);
            if (victim) victim->DestroyImmediate();
        }
    };
    Scene scene;
    Log log;
    SceneObject& zone = Object(scene, "Zone", {0, 0, 0});
    Box(zone, {4, 4, 4}, true);
    auto& destroyer = zone.AddComponent<Destroyer>();
    destroyer.out = &log;
    SceneObject& first = Object(scene, "First", {0, 0, 0});
    Body(first, BodyType::Kinematic);
    Sphere(first, 0.5f);
    SceneObject& second = Object(scene, "Second", {1, 0, 0});
    Body(second, BodyType::Kinematic);
    Sphere(second, 0.5f);
    second.AddComponent<ContactLog>().out = &log;
    destroyer.victim = &second;
    Steps(scene, 1);
    EXPECT_EQ(log, (Log{"Zone: enter First"}));
}

TEST(PhysicsContacts, ContactsGoToTheColliderObjectThenItsBodyObjectInCreationOrder) {
    Scene scene;
    Log log;
    SceneObject& zone = Object(scene, "Zone", {0, 0, 0});
    Box(zone, {4, 4, 4}, true);
    zone.AddComponent<ContactLog>().out = &log;
    // A body whose collider sits on a child; both objects hear.
    SceneObject& root = Object(scene, "Root", {10, 0, 0});
    Body(root, BodyType::Kinematic);
    root.AddComponent<ContactLog>().out = &log;
    SceneObject& part = Object(scene, "Part", {0, 0, 0}, "Default", &root);
    Sphere(part, 0.5f);
    part.AddComponent<ContactLog>().out = &log;
    // Created later, listed later, though it reaches the zone in the same step.
    SceneObject& late = Object(scene, "Late", {20, 0, 0});
    Body(late, BodyType::Kinematic);
    Sphere(late, 0.5f);
    Steps(scene, 1);
    late.SetLocalPosition({1.2f, 0, 0});
    root.SetLocalPosition({-0.5f, 0, 0});
    Steps(scene, 1);
    EXPECT_EQ(log, (Log{"Zone: enter Part", "Part: enter Zone", "Root: enter Zone", "Zone: enter Late"}));
}

TEST(PhysicsContacts, TriggersDoNotReportEachOther) {
    Scene scene;
    Log log;
    SceneObject& a = Object(scene, "A", {0, 0, 0});
    Box(a, {2, 2, 2}, true);
    a.AddComponent<ContactLog>().out = &log;
    SceneObject& b = Object(scene, "B", {0.5f, 0, 0});
    Body(b, BodyType::Kinematic);
    Sphere(b, 0.5f, true);
    b.AddComponent<ContactLog>().out = &log;
    Steps(scene, 3);
    EXPECT_TRUE(log.empty());
}

TEST(PhysicsContacts, KinematicBodiesReportBeginsWithStaticAndKinematicOnes) {
    Scene scene;
    Log log;
    SceneObject& wall = Object(scene, "Wall", {0, 0, 0}, "Surface");
    Box(wall, {1, 4, 4});
    SceneObject& other = Object(scene, "Other", {0, 0, 5});
    Body(other, BodyType::Kinematic);
    Sphere(other, 0.5f);
    SceneObject& mover = Object(scene, "Mover", {-5, 0, 0});
    Body(mover, BodyType::Kinematic);
    Sphere(mover, 0.5f);
    auto& moverLog = mover.AddComponent<ContactLog>();
    moverLog.out = &log;
    Steps(scene, 1);
    // Moved by a tween in the fixed step, as gameplay moves things: the next physics step sees it.
    scene.GetTweens()
        .Value<glm::vec3>(&mover, {-5, 0, 0}, {-0.6f, 0, 0}, 0.1f, [&](const glm::vec3& p) { mover.SetLocalPosition(p); })
        .SetMode(TimeMode::Fixed)
        .SetEase(Ease::Linear);
    Steps(scene, 8);
    ASSERT_EQ(log, (Log{"Mover: begin Wall"}));
    const Contact& hit = moverLog.contacts.front();
    EXPECT_EQ(hit.otherBody, nullptr);
    EXPECT_NEAR(hit.point.x, -0.3f, 0.05f);  // midway between the wall's face and the sphere's far side
    EXPECT_NEAR(hit.normal.x, -1, 1e-3f);  // from the wall towards the mover
    EXPECT_GT(hit.relativeVelocity.x, 10);  // it came at 44 units a second
    // A kinematic meets a kinematic.
    mover.SetLocalPosition({0, 0, 4.3f});
    Steps(scene, 1);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log.back(), "Mover: begin Other");
    EXPECT_EQ(moverLog.contacts.back().otherBody, other.GetComponent<RigidBody>());
}

// A log that hears only while told to, as a component that acts on some contacts only would say.
class PickyLog : public ContactLog {
public:
    using ContactLog::ContactLog;
    bool hears = true;
    bool HearsCollisionWith(const Component&, const Component*) const override { return hears; }
};

// A kinematic sphere that code moves onto a static wall and off it again.
struct GrindFixture {
    Scene scene;
    SceneObject& wall = Object(scene, "Wall", {0, 0, 0}, "Surface");
    BoxCollider& wallBox = Box(wall, {1, 4, 4});
    SceneObject& mover = Object(scene, "Mover", {-5, 0, 0});
    RigidBody& moverBody = Body(mover, BodyType::Kinematic);
    SphereCollider& moverSphere = Sphere(mover, 0.5f);
    PickyLog& moverLog = mover.AddComponent<PickyLog>();

    void Touch() {
        mover.SetLocalPosition({-0.8f, 0, 0});
        Steps(scene, 1);
    }
    void Part() {
        mover.SetLocalPosition({-5, 0, 0});
        Steps(scene, 1);
    }
};

TEST(PhysicsContacts, TouchesBetweenCodeMovedBodiesThatNobodyHearsAreLeftOut) {
    GrindFixture f;
    f.Touch();
    ASSERT_EQ(f.moverLog.own, (Log{"begin Wall"}));
    // Deaf now, and the wall has shown it has no hook: meetings pass unreported.
    f.moverLog.hears = false;
    f.Part();
    f.Touch();
    EXPECT_EQ(f.moverLog.own.size(), 1u);
    // Hearing again: that touch began after the two had parted, so it is a Begin, if late.
    f.moverLog.hears = true;
    Steps(f.scene, 1);
    EXPECT_EQ(f.moverLog.own.size(), 2u);
    // Deaf and hearing again while the touch goes on: as far as anyone knows it never stopped.
    f.moverLog.hears = false;
    Steps(f.scene, 2);
    f.moverLog.hears = true;
    Steps(f.scene, 2);
    EXPECT_EQ(f.moverLog.own.size(), 2u);
    f.Part();
    f.Touch();
    EXPECT_EQ(f.moverLog.own, (Log{"begin Wall", "begin Wall", "begin Wall"}));
}

TEST(PhysicsContacts, ABodyTurningDynamicKeepsATouchBegunWhileUnheard) {
    GrindFixture f;
    f.Touch();
    f.Part();
    // Meets the wall unheard, as a ragdoll part riding on the road does.
    f.moverLog.hears = false;
    f.Touch();
    // The ragdoll comes on: the part hears the road from now, and falls while still touching it.
    f.moverLog.hears = true;
    f.moverBody.SetKinematic(false);
    Steps(f.scene, 1);
    EXPECT_EQ(f.moverLog.own, (Log{"begin Wall"}));
}

TEST(PhysicsContacts, ADeafSideStillHearsWhatItsHearingPartnerIsTold) {
    GrindFixture f;
    auto& wallLog = f.wall.AddComponent<ContactLog>();
    f.moverLog.hears = false;
    for (int i = 0; i < 2; ++i) {
        f.Touch();
        f.Part();
    }
    EXPECT_EQ(wallLog.own, (Log{"begin Mover", "begin Mover"}));
    EXPECT_EQ(f.moverLog.own, (Log{"begin Wall", "begin Wall"}));
}

TEST(PhysicsContacts, AFallingBodyLandsOnceWithTheApproachSpeed) {
    Scene scene;
    SceneObject& ground = Object(scene, "Ground", {0, -0.5f, 0}, "Surface");
    Box(ground, {10, 1, 10});
    SceneObject& ball = Object(scene, "Ball", {0, 2, 0});
    Body(ball, BodyType::Dynamic);
    Sphere(ball, 0.5f);
    auto& log = ball.AddComponent<ContactLog>();
    Steps(scene, 100);
    ASSERT_EQ(log.own, (std::vector<std::string>{"begin Ground"}));
    const Contact& landing = log.contacts.front();
    EXPECT_NEAR(landing.normal.y, 1, 1e-3f);
    EXPECT_NEAR(landing.point.y, 0, 0.05f);
    // Fallen 1.5 units: about 5.4 units a second downwards before the contact stopped it.
    EXPECT_LT(landing.relativeVelocity.y, -4.5f);
    EXPECT_NEAR(ball.WorldPosition().y, 0.5f, 0.05f);
}

}  // namespace
}  // namespace oob
